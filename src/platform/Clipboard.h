#pragma once
#include <QByteArray>
#include <QObject>
#include <QStringList>

#include <optional>

class QMimeData;

// The system clipboard (on X11 the CLIPBOARD selection), read and written by MIME type.
class IClipboard : public QObject
{
    Q_OBJECT
public:
    // How long one format may take to arrive before it is skipped.
    static constexpr int kDefaultTimeoutMs = 5000;
    // Larger formats are skipped: nothing the program stores needs more, and a hostile owner must not
    // make it hold gigabytes.
    static constexpr qsizetype kMaxFormatBytes = 64 * 1024 * 1024;

    using QObject::QObject;
    ~IClipboard() override = default;

    // MIME types on offer now; empty when the clipboard is empty or its owner does not answer.
    virtual QStringList formats() = 0;
    // The bytes of one format; nullopt when it is not offered, did not arrive in time or exceeded
    // kMaxFormatBytes. An offered format may legitimately be empty.
    virtual std::optional<QByteArray> data(const QString &mime, int timeoutMs = kDefaultTimeoutMs) = 0;
    // Whether mime, as offered now, was skipped for exceeding kMaxFormatBytes (so that the user can be
    // told why nothing was stored).
    virtual bool skippedForSize(const QString &mime) const { (void)mime; return false; }
    // Replaces the clipboard content; takes ownership of data.
    virtual void setMimeData(QMimeData *data) = 0;

signals:
    // The clipboard content was replaced (by any client, this program included).
    void changed();
};
