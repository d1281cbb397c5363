#pragma once
#include <QByteArrayView>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// One change of a file somewhere the user works, with full paths.
struct FileChange
{
    enum class Kind {
        Written, // closed after writing: an editor's save or a download is complete
        MovedIn, // renamed or moved into place; oldPath holds the former path when it is known
        Created, // a name appeared that already holds a file (a link made, or found in a new folder): it is
                 // taken once no program has it open for writing any more
    };
    Kind kind = Kind::Written;
    QString path;
    QString oldPath;
    // path as the file system spells it: a name that is not valid UTF-8 has its bad bytes replaced in path,
    // and only these bytes reach the file. Empty when path says it exactly.
    QByteArray nativePath;
};

// Why a source could not watch everything it was asked to.
enum class WatchShortfall {
    OutOfWatches,  // the per-user limit of watched folders was reached: some folders are not watched
    QueueOverflow, // notices were dropped because they came faster than they were taken (by the kernel,
                   // or by the source's own bounded queue: detail then holds how many)
};

// Watches the user's own places (see WatchScope.h) for files written or moved into place and reports each
// one on the thread the object lives in (the GUI thread). The watching itself runs in a thread of its own:
// start() returns at once, even when setting up takes seconds. Notices wait in a bounded queue where
// repeated notices of one path count once; beyond the bound they are dropped and counted.
class IFileChangeSource : public QObject
{
    Q_OBJECT
public:
    // A cheap test of a file's name (no folder; its bytes as the file system holds them) run on the
    // watching thread before anything else is done for a notice; names it refuses are never reported. It
    // runs for every file written anywhere watched, and must be safe to call from that thread.
    using NameFilter = std::function<bool(QByteArrayView name)>;

    using QObject::QObject;
    ~IFileChangeSource() override = default;

    // Starts watching (a running source is stopped first). Returns false when nothing can be watched.
    virtual bool start(NameFilter nameFilter) = 0;
    // Stops watching and waits for the watching thread to end; notices not yet delivered are dropped.
    // Harmless when not running.
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    // The mechanism in use ("fanotify", "inotify"); empty while stopped.
    virtual QString mechanism() const = 0;

signals:
    void fileChanged(const FileChange &change);
    // Something is not watched: reported once per kind and start. detail names what (a folder, a count).
    void watchIncomplete(WatchShortfall shortfall, const QString &detail);
    // The watching of all folders asked for is set up (for the background set-up of a folder tree).
    void ready();
};

// The source for this system: fanotify over the file systems that hold the watched places when the process
// may use it (CAP_SYS_ADMIN), otherwise inotify over the home folder and the mounted drives. The environment variable
// HOARDLY_SHELL_WATCHER=inotify forces inotify.
std::unique_ptr<IFileChangeSource> CreateFileChangeSource();

Q_DECLARE_METATYPE(FileChange)
Q_DECLARE_METATYPE(WatchShortfall)
