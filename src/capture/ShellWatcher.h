#pragma once
#include "platform/FileChangeSource.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

struct SharedState;

// Files saved in the shell as items: with "ShellAsSource" on, every file written or moved into place whose
// extension is selected is stored as a file item, as if the user had copied it. The changes come from a
// file-change source; the watcher drops repeats and filters each path (ShellItemChanged) before anything
// is copied.
class ShellWatcher final : public QObject
{
    Q_OBJECT
public:
    // Two equal notices in a row count as one when the second comes within this time of the first; a later
    // save of the same file is a new version of it.
    static constexpr int kRepeatWindowMs = 2000;

    // source may be null (nothing is ever watched then).
    ShellWatcher(SharedState &state, IFileChangeSource *source, QObject *parent = nullptr);
    ~ShellWatcher() override;

    // The main window's "Active" check box; capture is on when this is unset.
    std::function<bool()> isActive;

    // Stops any watching, then starts it when "ShellAsSource" is on. Returns whether it watches now; when the
    // system refuses every way of watching, the status bar says "Could not register SHChangeNotify".
    bool Execute();
    // Stops watching; harmless when not watching.
    void Stop();
    bool isWatching() const;

    // The filter and the store of one path, in this order: capture active, "ShellAsSource" on, no folder,
    // not empty, not in a trash folder, still there, a selected extension, outside the program's own
    // folders; then StoreFileOrFolder. Returns true when it was stored (the item is then current and used).
    bool ShellItemChanged(const QString &path);
    // Whether path lies in a desktop trash: the user's trash folder (trashFolder), a ".Trash" or ".Trash-*"
    // folder of a drive, or (as on the other system) a "recycle.bin" folder.
    static bool IsTrashPath(const QString &path, const QString &trashFolder);
    // The user's trash folder: $XDG_DATA_HOME/Trash, by default ~/.local/share/Trash.
    static QString UserTrashFolder();

public slots:
    // One change from the source: the repeat test, then ShellItemChanged on the new path. A failure to
    // store it is shown in the status bar.
    void handleChange(const FileChange &change);

signals:
    // A path reached the store (stored or not, also when it failed): the views may follow up.
    void passFinished();

private:
    bool isRepeat(const FileChange &change);
    void reportShortfall(WatchShortfall shortfall, const QString &detail);
    void storeQueued();

    SharedState &m_state;
    IFileChangeSource *m_source;
    QString m_trashFolder;
    // The last notice, for the repeat test.
    int m_prevKind = -1;
    QString m_prevPath1;
    QString m_prevPath2;
    QDateTime m_prevTime;
    // Paths that arrive while one is being stored (a question may be open) wait their turn.
    QStringList m_queue;
    bool m_storing = false;
    QSet<int> m_shortfallsShown;
};
