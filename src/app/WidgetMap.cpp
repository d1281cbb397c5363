/*
 * Only when the environment variable names a path, writes a compact JSON object that maps each
 * named, visible descendant of window to [x, y, width, height] in window coordinates, and logs a
 * failed write without stopping.
 */
#include "WidgetMap.h"

#include "core/files/AtomicFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWidget>
#include <QtDebug>

void WriteWidgetMapIfAsked(const QWidget &window)
{
    const QString path = qEnvironmentVariable("HOARDLY_WIDGET_MAP");
    if (path.isEmpty())
        return;
    QJsonObject map;
    // Widgets with the same name overwrite each other in the map, so the last one found wins.
    for (const QWidget *widget : window.findChildren<QWidget *>()) {
        if (widget->objectName().isEmpty() || !widget->isVisible())
            continue;
        const QPoint topLeft = widget->mapTo(&window, QPoint(0, 0));
        map.insert(widget->objectName(), QJsonArray{topLeft.x(), topLeft.y(), widget->width(), widget->height()});
    }
    try {
        WriteFileAtomically(path, QJsonDocument(map).toJson(QJsonDocument::Compact));
    } catch (const std::exception &e) {
        qWarning() << "The widget map was not written:" << e.what();
    }
}
