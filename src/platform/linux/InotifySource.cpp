#include "InotifySource.h"

#include "MountTable.h"

#include "platform/WatchScope.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

namespace {
constexpr uint32_t kFolderMask = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE_SELF
                                 | IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK;
// While a large tree is being set up, the queue is emptied every so many folders.
constexpr int kDrainEvery = 512;

bool isAtOrBelow(const std::string &path, const std::string &folder)
{
    return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0
                              && path[folder.size()] == '/');
}

std::string joined(const std::string &folder, const char *name)
{
    return folder == "/" ? "/" + std::string(name) : folder + '/' + name;
}
}

InotifySource::InotifySource(QList<QByteArray> roots, int maxWatches, QObject *parent)
    : WatchingThread(parent), m_roots(std::move(roots)), m_maxWatches(maxWatches)
{
}

InotifySource::~InotifySource()
{
    stop();
}

QList<QByteArray> InotifySource::defaultRoots()
{
    return DefaultWatchRoots();
}

bool InotifySource::open()
{
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0)
        return false;
    m_excluded.clear();
    for (const MountPoint &mount : ReadMountTable())
        if (!IsLocalDiskFileSystem(mount.type) && mount.type != "tmpfs")
            m_excluded.insert(mount.path.toStdString());
    m_outOfWatchesReported = false;
    m_watchCount = 0;
    return true;
}

void InotifySource::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_folders.clear();
    m_watchCount = 0;
}

void InotifySource::watch()
{
    // A root inside another (a drive mounted below the home folder) is set up once.
    for (const QByteArray &root : m_roots) {
        if (stopRequested())
            return;
        addTree(QDir::cleanPath(QFile::decodeName(root)).toLocal8Bit().toStdString(), false);
    }
    reportReady();
    while (!stopRequested()) {
        // A move's first half waits a moment for its second half, then counts as a move away.
        if (!waitReadable(m_fd, m_pendingCookie ? 100 : -1)) {
            if (stopRequested())
                return;
            if (m_pendingCookie && m_pendingIsFolder)
                folderMovedAway(m_pendingFrom);
            m_pendingCookie = 0;
            continue;
        }
        readEvents();
    }
}

bool InotifySource::addWatch(const std::string &folder)
{
    if (m_maxWatches >= 0 && m_watchCount >= m_maxWatches) {
        errno = ENOSPC;
    } else {
        const int wd = inotify_add_watch(m_fd, folder.c_str(), kFolderMask);
        if (wd >= 0) {
            if (m_folders.emplace(wd, folder).second)
                ++m_watchCount;
            else
                m_folders[wd] = folder;
            return true;
        }
    }
    if (errno == ENOSPC && !m_outOfWatchesReported) {
        m_outOfWatchesReported = true;
        reportShortfall(WatchShortfall::OutOfWatches, QFile::decodeName(QByteArray::fromStdString(folder)));
    }
    return false;
}

// Depth first, without recursion (a deep tree must not exhaust the stack) and without following links.
// Hidden folders, node_modules and __pycache__ are not entered. For a folder made while watching, the files
// already in it are reported too: they may have been written before its watch was there
// ("mkdir -p a/b && echo x > a/b/c.txt").
void InotifySource::addTree(const std::string &root, bool reportFiles)
{
    if (IsSystemTree(QByteArray::fromStdString(root)) || m_excluded.count(root))
        return;
    std::vector<std::string> pending{root};
    int sinceDrain = 0;
    while (!pending.empty() && !stopRequested()) {
        const std::string folder = std::move(pending.back());
        pending.pop_back();
        if (!addWatch(folder)) {
            if (errno == ENOSPC)
                return; // no further watch can be added: what is watched stays
            continue;   // gone or unreadable: its subtree is not reachable either
        }
        if (++sinceDrain >= kDrainEvery) {
            sinceDrain = 0;
            readEvents();
        }
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        DIR *dir = ::fdopendir(fd);
        if (!dir) {
            ::close(fd);
            continue;
        }
        while (const dirent *entry = ::readdir(dir)) {
            const char *name = entry->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                continue;
            if (IsSkippedName(QByteArrayView(name)))
                continue;
            bool isFolder = entry->d_type == DT_DIR;
            if (entry->d_type == DT_UNKNOWN) {
                struct stat info;
                isFolder = ::fstatat(fd, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
            }
            std::string child = joined(folder, name);
            if (!isFolder) {
                if (reportFiles && (entry->d_type == DT_REG || entry->d_type == DT_UNKNOWN)
                    && nameWanted(QByteArrayView(name)) && isOwnRegularFile(child.c_str()))
                    report(FileChange::Kind::Created, QByteArray::fromStdString(child));
                continue;
            }
            if (m_excluded.count(child) || IsSystemTree(QByteArray::fromStdString(child)))
                continue;
            pending.push_back(std::move(child));
        }
        ::closedir(dir);
    }
}

// A watched folder left the watched trees: its watches go, so that later notices never carry a stale path.
void InotifySource::folderMovedAway(const std::string &path)
{
    for (auto it = m_folders.begin(); it != m_folders.end();) {
        if (isAtOrBelow(it->second, path)) {
            inotify_rm_watch(m_fd, it->first);
            it = m_folders.erase(it);
            --m_watchCount;
        } else {
            ++it;
        }
    }
}

void InotifySource::renameFolder(const std::string &from, const std::string &to)
{
    for (auto &entry : m_folders)
        if (isAtOrBelow(entry.second, from))
            entry.second = to + entry.second.substr(from.size());
}

void InotifySource::readEvents()
{
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
        if (length <= 0)
            return;
        for (ssize_t pos = 0; pos < length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + pos);
            pos += ssize_t(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                reportKernelOverflow();
                continue;
            }
            if (event->mask & IN_IGNORED) {
                if (m_folders.erase(event->wd))
                    --m_watchCount;
                continue;
            }
            const auto folder = m_folders.find(event->wd);
            if (folder == m_folders.end() || event->len == 0)
                continue;
            const std::string path = joined(folder->second, event->name);
            const bool isFolder = event->mask & IN_ISDIR;
            // Hidden files and folders, node_modules and __pycache__ are never taken or entered.
            const bool skipped = IsSkippedName(QByteArrayView(static_cast<const char *>(event->name)));

            if (m_pendingCookie && !((event->mask & IN_MOVED_TO) && event->cookie == m_pendingCookie)) {
                if (m_pendingIsFolder)
                    folderMovedAway(m_pendingFrom);
                m_pendingCookie = 0;
            }
            if (event->mask & IN_MOVED_FROM) {
                m_pendingCookie = event->cookie;
                m_pendingFrom = path;
                m_pendingIsFolder = isFolder;
                m_pendingSkipped = skipped;
                continue;
            }
            std::string oldPath;
            bool oldPathWatched = false;
            if ((event->mask & IN_MOVED_TO) && m_pendingCookie && event->cookie == m_pendingCookie) {
                oldPath = m_pendingFrom;
                oldPathWatched = !m_pendingSkipped;
                m_pendingCookie = 0;
            }
            if (isFolder) {
                if (skipped) {
                    if (event->mask & IN_MOVED_TO && oldPathWatched)
                        folderMovedAway(oldPath); // renamed to a hidden name: no longer watched
                } else if (event->mask & IN_MOVED_TO && oldPathWatched) {
                    renameFolder(oldPath, path);
                } else if (event->mask & (IN_CREATE | IN_MOVED_TO)) {
                    // Files of a folder moved in are not new; those of a folder just made may be.
                    addTree(path, (event->mask & IN_CREATE) != 0);
                }
                continue;
            }
            if (skipped || !(event->mask & (IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE)))
                continue;
            if (!nameWanted(QByteArrayView(static_cast<const char *>(event->name))))
                continue;
            // A name that appears already holding data was linked into place (a file written unnamed and
            // then linked, as Qt and KDE programs save): its close comes under no name of its own. An empty
            // new file is being written and is closed later.
            const bool created = (event->mask & IN_CREATE) != 0;
            if (!isOwnRegularFile(path.c_str(), created))
                continue;
            const FileChange::Kind kind = created                       ? FileChange::Kind::Created
                                          : (event->mask & IN_MOVED_TO) ? FileChange::Kind::MovedIn
                                                                        : FileChange::Kind::Written;
            report(kind, QByteArray::fromStdString(path), QByteArray::fromStdString(oldPath));
        }
    }
}
