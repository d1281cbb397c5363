#pragma once
#include "platform/Clipboard.h"

#include <QList>
#include <QMap>
#include <QMimeData>
#include <QSet>

#include <memory>

// An in-memory clipboard: formats in the order they were set, formats that never arrive, and a log of reads.
class FakeClipboard final : public IClipboard
{
public:
    QList<QString> order;
    QMap<QString, QByteArray> content;
    QSet<QString> unreadable; // offered, but the data never arrives
    QSet<QString> tooLarge;   // offered, but dropped for exceeding kMaxFormatBytes
    QStringList reads;
    std::unique_ptr<QMimeData> written;
    int writes = 0;

    void clear()
    {
        order.clear();
        content.clear();
        unreadable.clear();
        tooLarge.clear();
    }
    // Replaces the content with the given formats and announces the change.
    void set(const QList<QPair<QString, QByteArray>> &formats)
    {
        clear();
        for (const auto &f : formats) {
            order << f.first;
            content.insert(f.first, f.second);
        }
        emit changed();
    }
    void setText(const QByteArray &utf8) { set({{QStringLiteral("text/plain"), utf8}}); }

    QStringList formats() override { return order; }
    std::optional<QByteArray> data(const QString &mime, int) override
    {
        reads << mime;
        if (!content.contains(mime) || unreadable.contains(mime) || tooLarge.contains(mime))
            return std::nullopt;
        return content.value(mime);
    }
    bool skippedForSize(const QString &mime) const override { return tooLarge.contains(mime); }
    // Like the X11 clipboard: the written formats are on offer at once and the change is announced
    // synchronously (the watcher's pass over it is queued in the program).
    void setMimeData(QMimeData *data) override
    {
        written.reset(data);
        ++writes;
        clear();
        for (const QString &mime : data->formats()) {
            order << mime;
            content.insert(mime, data->data(mime));
        }
        emit changed();
    }
};

