#pragma once
#include "WatchingThread.h"

#include <QByteArray>
#include <QList>

#include <string>
#include <unordered_map>
#include <unordered_set>

// Files written or moved into place below a list of root folders (the home folder and the mounted drives),
// through inotify: one watch per folder, set up in the watching thread so that start() returns at once,
// and added for new folders as they appear. Pseudo file systems, the system's own trees, hidden folders,
// node_modules and __pycache__ are never entered, links are never followed, and only regular files of the
// user this program runs as are reported. When the per-user limit of watches is reached, the folders
// watched so far stay watched and the shortfall is reported once; an overflow of the kernel's queue is
// reported with the next delivery.
class InotifySource final : public WatchingThread
{
    Q_OBJECT
public:
    // maxWatches: a lower limit than the system's, for tests (-1: the system's own).
    explicit InotifySource(QList<QByteArray> roots, int maxWatches = -1, QObject *parent = nullptr);
    ~InotifySource() override;

    QString mechanism() const override { return QStringLiteral("inotify"); }
    // The roots this program watches: the home folder and the drives mounted below /media, /mnt and
    // /run/media (those that exist).
    static QList<QByteArray> defaultRoots();
    // The number of folders watched now (read after ready(); for tests and measurements).
    int watchedFolders() const { return m_watchCount; }

protected:
    bool open() override;
    void watch() override;
    void close() override;

private:
    void addTree(const std::string &root, bool reportFiles);
    bool addWatch(const std::string &folder);
    void readEvents();
    void folderMovedAway(const std::string &path);
    void renameFolder(const std::string &from, const std::string &to);

    QList<QByteArray> m_roots;
    int m_maxWatches;
    int m_fd = -1;
    std::atomic<int> m_watchCount{0};
    std::unordered_map<int, std::string> m_folders; // watch descriptor -> folder path
    std::unordered_set<std::string> m_excluded;     // mount points of pseudo and network file systems
    bool m_outOfWatchesReported = false;
    // The last folder moved away, waiting for the move's other half (same cookie) to arrive.
    uint32_t m_pendingCookie = 0;
    std::string m_pendingFrom;
    bool m_pendingIsFolder = false;
    bool m_pendingSkipped = false; // its old name was hidden (or skipped): it was never watched
};
