#pragma once
#include <QByteArray>
#include <QElapsedTimer>
#include <QImage>
#include <QSize>
#include <QObject>
#include <QString>
#include <QStringList>

#include "capture/UnresponsiveOwners.h"
#include "platform/Clipboard.h"

#include <functional>
#include <optional>

struct SharedState;
class ISound;

// Turns each clipboard change into items (handleClipboardChange). Formats are looked at in a fixed order: HTML,
// then text (unless rich text is there), then the first of picture, file list and rich text. The main
// window connects IClipboard::changed to handleClipboardChange (queued) and runs it once at start, so the content
// found on the clipboard then is taken like a fresh copy.
//
// Content that a password manager marks as secret (x-kde-passwordManagerHint: secret) is never read:
// the pass ends at once, nothing is stored or touched and the "Last copied" box keeps its entry; only
// the mark of the program's own write is cleared, so that a stale mark cannot swallow the next real copy.
//
// An empty clipboard (its owner exited) is no copy: nothing happens. A pass in which every format asked for
// failed to arrive (the owner did not answer, the picture did not decode, the content was too large) touches
// nothing either; contents skipped for their size are named in the status bar. A file list is stored name
// by name with its progress ("n of N") in the wait alert; the user may cancel the rest of it.
//
// The content is read first, whole, through IClipboard::read (which never waits in the GUI thread), and
// the pass then runs over what arrived. A change notice that comes while a content is read or stored is
// followed by one more read once that ends (the clipboard holds only its newest content). An owner that
// does not answer in time is skipped; after repeated time-outs it is ignored for a while
// (UnresponsiveOwners) and the status bar says so.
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

    // The main window's "Active" check box; capture is on when this is unset.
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
    bool captureOn();
    void startRead();
    // pastSecretHint: the content's password-manager mark was read and says it is no secret.
    ClipboardReadRequest readRequest(bool pastSecretHint);
    void contentRead(ClipboardContent content);
    bool ownerAnswered(const ClipboardContent &content);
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
    // Reads of one pass: how many formats were asked for and how many arrived (a picture counts when it
    // decodes), and what was skipped for its size.
    std::optional<QByteArray> readFormat(const QString &mime);
    QImage readPicture(const QString &mime);
    void reportSkippedForSize();
    void markNewItemUsed();

    // For one capture: the item appended is saved as used at once (CaptureTarget::countsNewItemUsed).
    struct NewItemUseScope
    {
        explicit NewItemUseScope(SharedState &state);
        ~NewItemUseScope();
        NewItemUseScope(const NewItemUseScope &) = delete;
        NewItemUseScope &operator=(const NewItemUseScope &) = delete;
        SharedState &m_state;
    };

    struct PassReads
    {
        int asked = 0;
        int arrived = 0;
        bool textTooLarge = false;
        bool pictureTooLarge = false;
        QSize pictureSize; // when known from the picture's header
    };
    PassReads m_reads;

    SharedState &m_state;
    ISound *m_sound;
    ClipboardContent m_content; // what the pass running now looks at
    // The text format once decoded, its bytes then dropped from m_content: a long text is held once as
    // text instead of twice, also by a pass that is tried again.
    QString m_decodedTextMime;
    QString m_decodedText;
    UnresponsiveOwners m_owners;
    bool m_reading = false;
    // Each read is numbered: the answer of a read given up for a newer one is dropped.
    quint64 m_readNumber = 0;
    QElapsedTimer m_readStarted;
    bool m_running = false;
    bool m_pending = false;
};
