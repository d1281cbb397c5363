#pragma once
#include "platform/FileChangeSource.h"
#include "platform/WatchScope.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>
#include <map>

struct SharedState;

// Files saved in the shell as items: with "ShellAsSource" on, every file of the user's own that is written,
// moved or linked into place in the user's own places and whose extension is selected is stored as a file
// item, as if the user had copied it. The changes come from a file-change source. A path waits until its
// notices settle (a program saving many times in a row is taken once, with its last version), and the
// settled paths are stored a few per turn of the event loop, so that a burst of new files never freezes
// the window; the status bar shows how many wait. Each path is filtered (ShellItemChanged) before anything
// is copied.
class ShellWatcher final : public QObject
{
    Q_OBJECT
public:
    // A path is taken once no notice of it came for this long...
    static constexpr int kSettleMs = 400;
    // ...or at the latest this long after its first notice not taken yet (a file rewritten without end).
    static constexpr int kLongestWaitMs = 10000;
    // A file found in place that a program still writes is tried again for this long.
    static constexpr int kBusyRetryMs = 30000;
    // At most this many paths wait; notices of further paths are dropped, and the status bar says so.
    static constexpr int kMaxWaiting = 20000;
    // One step stores at most this many files and ends once it has taken this long.
    static constexpr int kFilesPerStep = 16;
    static constexpr int kStepMs = 40;

    // source may be null (nothing is ever watched then).
    ShellWatcher(SharedState &state, IFileChangeSource *source, QObject *parent = nullptr);
    ~ShellWatcher() override;

    // The main window's "Active" check box; capture is on when this is unset.
    std::function<bool()> isActive;
    // The user's own places: only files below them are taken (see WatchScope.h).
    QList<QByteArray> roots = DefaultWatchRoots();

    // Stops any watching, then starts it when "ShellAsSource" is on. Returns whether it watches now; when the
    // system refuses every way of watching, the status bar says "Could not register SHChangeNotify".
    bool Execute();
    // Stops watching and forgets the paths waiting; harmless when not watching.
    void Stop();
    bool isWatching() const;

    // The filter and the store of one path, in this order: capture active, "ShellAsSource" on, no folder,
    // not empty, not in a trash folder, still there, a selected extension, outside the program's own
    // folders, inside the user's own places with no hidden part; then the file is opened without following
    // links and must be a regular file of this user; then StoreOpenedFile. Returns true when it was stored
    // (the item is then current and used).
    bool ShellItemChanged(const QString &path);
    // Whether path lies in a desktop trash: the user's trash folder (trashFolder), a ".Trash" or ".Trash-*"
    // folder of a drive, or (as on the other system) a "recycle.bin" folder.
    static bool IsTrashPath(const QString &path, const QString &trashFolder);
    // The user's trash folder: $XDG_DATA_HOME/Trash, by default ~/.local/share/Trash.
    static QString UserTrashFolder();

    // One step: stores the settled paths, at most kFilesPerStep or for kStepMs, and plans the next step.
    // Returns how many paths it took up. Runs by itself from the event loop; tests call it directly.
    int storeSettled();
    // Paths waiting to be stored.
    int waitingCount() const { return int(m_waiting.size()); }

public slots:
    // One change from the source: the path waits (again) until its notices settle.
    void handleChange(const FileChange &change);

signals:
    // A step reached the store (stored or not, also when it failed): the views may follow up.
    void passFinished();

private:
    enum class Outcome { Stored, Skipped, Busy };
    struct Waiting
    {
        FileChange change;
        qint64 firstMs = 0;
        qint64 busySinceMs = -1;
        std::multimap<qint64, QByteArray>::iterator due;
    };

    Outcome takeFile(const FileChange &change);
    void wait(const QByteArray &key, const FileChange &change, qint64 dueMs);
    void planNextStep();
    void showProgress(int storedNow);
    void showDropped(const QString &count);
    void reportShortfall(WatchShortfall shortfall, const QString &detail);
    qint64 nowMs() const;

    SharedState &m_state;
    IFileChangeSource *m_source;
    QString m_trashFolder;
    // Native path -> what waits for it; the paths by the time they are due.
    QHash<QByteArray, Waiting> m_waiting;
    std::multimap<qint64, QByteArray> m_dueOrder;
    QTimer m_stepTimer;
    // A step is running (a question may be open): notices only wait meanwhile.
    bool m_storing = false;
    bool m_reachedStore = false;
    // Stored since the waiting list was last empty, and whether the status bar shows the progress.
    int m_burstStored = 0;
    bool m_progressShown = false;
    qint64 m_droppedHere = 0;
    QSet<int> m_shortfallsShown;
};
