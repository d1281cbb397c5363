#pragma once
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

struct SharedState;
class ISound;

// Turns each clipboard change into items (handleClipboardChange). Formats are looked at in a fixed order:
// HTML, then text (unless rich text is there), then the first of picture, file list and rich text. The
// application connects IClipboard::changed to handleClipboardChange (queued) and runs it once at start, so
// the content found on the clipboard then is taken like a fresh copy.
//
// Content that a password manager marks as secret (x-kde-passwordManagerHint: secret) is never read:
// the pass ends at once, nothing is stored or touched and the "Last copied" box keeps its entry; only
// CopyFromWithin is cleared, so that a stale mark cannot swallow the next real copy.
class ClipboardWatcher final : public QObject
{
    Q_OBJECT
public:
    static constexpr int kRetryDelayMs = 500;
    static constexpr int kAttempts = 3;
    static constexpr int kFailureAlertMs = 10000;
    // The wait message while files are copied stays until it is closed.
    static constexpr int kWaitAlertMs = 999999999;

    // state.clipboard must be set before a pass runs; sound may be null (then nothing plays).
    ClipboardWatcher(SharedState &state, ISound *sound, QObject *parent = nullptr);

    // The "Active" switch; capture is on when this is unset.
    std::function<bool()> isActive;
    // Waits between two attempts of a failed pass; blocks the thread by default. Tests replace it.
    std::function<void(int ms)> wait;
    // The picture branch: stores the clipboard picture as an image item (or finds it stored). Unset: the
    // picture is not taken (the pass counts as ignored).
    std::function<void(const QImage &picture)> storePicture;
    // The file-list branch, once per name in list order: stores one file or folder; true when it was taken.
    // Unset: the list is not taken.
    std::function<bool(const QString &path)> storeFileOrFolder;

    // Clipboard formats the passes look for.
    static const QStringList &richTextFormats();
    static bool isPictureFormat(const QString &mime);

public slots:
    void handleClipboardChange();

signals:
    // A clipboard pass has ended (stored, touched, ignored or reported): the views may follow up.
    void passFinished();

public:
    void PlayNotifySound();

private:
    void runNotice();
    bool isSecret();
    void capturePass(bool &ignored);
    void htmlStep(const QStringList &formats, bool &ignored);
    void textStep(const QStringList &formats, bool &ignored);
    void pictureBranch(const QStringList &formats, bool &ignored);
    void fileListBranch(const QStringList &paths, bool &ignored);
    void richTextBranch(const QStringList &formats, bool &ignored);
    void reportFailure(const QString &error);
    QStringList localFileList(const QStringList &formats);
    QString clipboardText(const QString &mime);

    SharedState &m_state;
    ISound *m_sound;
    bool m_running = false;
    bool m_pending = false;
};
