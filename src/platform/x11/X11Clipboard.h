#pragma once
#include "platform/Clipboard.h"
#include "platform/x11/X11SelectionReader.h"

#include <QElapsedTimer>
#include <QSet>

class QClipboard;

// The CLIPBOARD selection: changes and writes through QClipboard (which watches it with XFixes on X11),
// reads for captures (read()) through X11SelectionReader, which never waits in the GUI thread and stops a
// content as soon as it exceeds the size limit. The content this program owns itself is read from
// QClipboard at once.
//
// formats() and data() read through QClipboard and wait for the owner:
// Time-outs: Qt's X11 clipboard gives up on a format that does not arrive within about 5 s and returns
// nothing. A read that comes back empty after at least kStallMs is taken as such a time-out: the owner
// does not answer, so every further read of the same content is skipped at once (until the next change)
// instead of freezing the program 5 s per format. Formats larger than kMaxFormatBytes are dropped after
// the transfer (Qt offers no way to stop it earlier) with a warning that names the format and its size.
class X11Clipboard final : public IClipboard
{
    Q_OBJECT
public:
    static constexpr int kStallMs = 2000;

    explicit X11Clipboard(QObject *parent = nullptr);

    QStringList formats() override;
    std::optional<QByteArray> data(const QString &mime, int timeoutMs = kDefaultTimeoutMs) override;
    bool skippedForSize(const QString &mime) const override;
    void setMimeData(QMimeData *data) override;
    void read(const ClipboardReadRequest &request, std::function<void(ClipboardContent)> done) override;

private:
    void contentChanged();
    bool stalled(const QElapsedTimer &timer, int timeoutMs);

    QClipboard *m_clipboard = nullptr;
    X11SelectionReader m_reader;
    bool m_ownerUnresponsive = false;
    QSet<QString> m_tooLarge; // formats of the current content dropped for their size
};
