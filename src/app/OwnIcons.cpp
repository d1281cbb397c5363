#include "OwnIcons.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

// The resources live in this static library; nothing else references them by name.
static void initOwnIconResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    (void)done;
}

namespace OwnIcons {
QIcon icon(const QString &name)
{
    initOwnIconResources();
    // Drawn afresh at each call (a handful at start): a cache would outlive the application's pixmaps.
    QIcon result;
    QSvgRenderer svg(QStringLiteral(":/icons/%1.svg").arg(name));
    if (svg.isValid()) {
        // Pixmaps rather than an SVG icon engine: the disabled and selected looks come from the style, and
        // no image plugin has to be found at run time.
        for (const int side : {16, 20, 22, 24, 32, 48, 64, 128}) {
            QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            svg.render(&painter);
            painter.end();
            result.addPixmap(QPixmap::fromImage(image));
        }
    }
    return result;
}

QIcon themed(const QString &themeName, const QString &ownName)
{
    return QIcon::fromTheme(themeName, icon(ownName));
}
}
