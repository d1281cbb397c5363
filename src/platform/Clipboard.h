#pragma once
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <functional>
#include <optional>

class QMimeData;

// One clipboard content as read for a capture: the formats on offer and the bytes of those asked for.
struct ClipboardContent
{
    QStringList formats;              // on offer; empty when the clipboard is empty or its owner did not answer
    QHash<QString, QByteArray> data;  // the formats asked for that arrived whole
    QSet<QString> tooLarge;           // formats asked for and skipped for exceeding kMaxFormatBytes
    quint64 owner = 0;                // who offers it (on X11 the owner's client); 0 when unknown
    bool timedOut = false;            // the owner did not answer a request in time; the read ended there
    bool ownerSkipped = false;        // nothing was asked: ClipboardReadRequest::skipOwner said so
};

struct ClipboardReadRequest
{
    // The formats to read, chosen from those on offer. Called once the list has arrived, possibly
    // asynchronously: it must not touch shared state (capture what it needs by value).
    std::function<QStringList(const QStringList &offered)> choose;
    // Owners whose content is not asked for at all (they did not answer lately).
    QSet<quint64> skipOwners;
    // How long one answer of the owner may take (the format list, one format, one piece of a long one).
    int timeoutMs = 5000;
};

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

    // Reads the content now on offer: the list of formats, then the formats request.choose names, each
    // stopped as soon as it exceeds kMaxFormatBytes. done is called exactly once, in this object's thread,
    // when every chosen format has arrived or failed; an owner that does not answer in time ends the read.
    // A clipboard that can read without waiting calls done before returning (the default does, through
    // formats() and data()); the X11 clipboard never waits in the calling thread. One read at a time: a
    // read started while another runs makes the earlier one end at once with what it has.
    virtual void read(const ClipboardReadRequest &request, std::function<void(ClipboardContent)> done);

signals:
    // The clipboard content was replaced (by any client, this program included).
    void changed();
};
