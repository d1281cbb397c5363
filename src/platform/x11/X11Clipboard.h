#pragma once
#include "platform/Clipboard.h"

#include <QElapsedTimer>
#include <QSet>

class QClipboard;

// The CLIPBOARD selection through QClipboard (which watches it with XFixes on X11).
//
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

private:
    void contentChanged();
    bool stalled(const QElapsedTimer &timer, int timeoutMs);

    QClipboard *m_clipboard = nullptr;
    bool m_ownerUnresponsive = false;
    QSet<QString> m_tooLarge; // formats of the current content dropped for their size
};
