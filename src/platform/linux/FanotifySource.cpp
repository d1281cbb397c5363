/*
 * Watches for finished files through fanotify with file-system-wide marks. open() creates a
 * non-blocking group and marks each file system once, keeping an open folder on it for resolving
 * handles. watch() signals readiness, then drains events whenever the descriptor is readable.
 * readEvents() filters each record, turns its folder handle into a path through folderOf(), and
 * reports the surviving paths. close() releases every descriptor.
 */
#include "FanotifySource.h"

#include "MountTable.h"

#include "platform/WatchScope.h"

#include <QFile>

#include <fcntl.h>
#include <sys/fanotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {
// A file is taken when it is complete: closed after writing, moved into place, or linked into place with its
// data (a file written unnamed and then linked: its close comes under no name).
constexpr unsigned long long kMask = FAN_CLOSE_WRITE | FAN_MOVED_TO | FAN_CREATE;

bool isAtOrBelow(const QByteArray &path, const QByteArray &folder)
{
    // "/" holds every path; the added '/' keeps /home/al from counting as below /home/a.
    return path == folder || folder == "/" || path.startsWith(folder + '/');
}

// fsid_t has no ordering, so its bytes are copied into two ints that serve as a map key.
std::pair<int, int> fsidKey(const fsid_t &fsid)
{
    int v[2];
    std::memcpy(v, &fsid, sizeof v);
    return {v[0], v[1]};
}
}

FanotifySource::FanotifySource(QList<QByteArray> roots, QObject *parent)
    : WatchingThread(parent), m_roots(std::move(roots))
{
}

FanotifySource::~FanotifySource()
{
    stop();
}

bool FanotifySource::open()
{
    // DFID_NAME makes each event carry the folder's handle and the entry's name instead of an open
    // file.
    m_fd = fanotify_init(FAN_CLASS_NOTIF | FAN_REPORT_DFID_NAME | FAN_CLOEXEC | FAN_NONBLOCK, O_RDONLY | O_LARGEFILE);
    if (m_fd < 0)
        return false;
    // The first root must be marked; a group without it is closed and open() fails.
    if (m_roots.isEmpty() || !mark(m_roots.first())) {
        close();
        return false;
    }
    // The file systems that hold the other roots, and the drives mounted below any root; a file system
    // that refuses is left out, the others are watched.
    for (qsizetype i = 1; i < m_roots.size(); ++i)
        mark(m_roots[i]);
    for (const MountPoint &mount : ReadMountTable()) {
        if (!IsLocalDiskFileSystem(mount.type) || IsSystemTree(mount.path))
            continue;
        for (const QByteArray &root : std::as_const(m_roots))
            if (isAtOrBelow(mount.path, root)) {
                mark(mount.path);
                break;
            }
    }
    return true;
}

bool FanotifySource::mark(const QByteArray &mountPath)
{
    struct statfs info;
    if (::statfs(mountPath.constData(), &info) != 0)
        return false;
    const auto key = fsidKey(info.f_fsid);
    // Two mounts of one file system need only one mark.
    if (m_mountFds.count(key))
        return true; // the same file system reached through another mount
    if (fanotify_mark(m_fd, FAN_MARK_ADD | FAN_MARK_FILESYSTEM, kMask, AT_FDCWD, mountPath.constData()) != 0)
        return false;
    // Kept open as the mount argument that open_by_handle_at needs.
    const int dirFd = ::open(mountPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return false;
    m_mountFds[key] = dirFd;
    return true;
}

void FanotifySource::close()
{
    for (const auto &entry : m_mountFds)
        ::close(entry.second);
    m_mountFds.clear();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void FanotifySource::watch()
{
    reportReady();
    while (waitReadable(m_fd))
        readEvents();
}

QByteArray FanotifySource::folderOf(const void *fsid, void *handle)
{
    fsid_t id;
    std::memcpy(&id, fsid, sizeof id);
    const auto it = m_mountFds.find(fsidKey(id));
    if (it == m_mountFds.end())
        return {};
    // The handle gives a descriptor, and its /proc/self/fd link names the folder's current path.
    const int fd = open_by_handle_at(it->second, static_cast<file_handle *>(handle), O_PATH | O_CLOEXEC);
    if (fd < 0)
        return {}; // the folder is gone already
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    QByteArray path(4096, '\0');
    const ssize_t n = ::readlink(link, path.data(), path.size());
    ::close(fd);
    // A length filling the whole buffer may be cut short, so it is dropped.
    if (n <= 0 || n >= path.size())
        return {};
    path.truncate(n);
    if (path.endsWith(" (deleted)"))
        return {};
    return path;
}

void FanotifySource::readEvents()
{
    alignas(fanotify_event_metadata) char buffer[64 * 1024];
    const pid_t self = ::getpid();
    for (;;) {
        const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
        // The descriptor is non-blocking, so a read with nothing left ends the loop.
        if (length <= 0)
            return; // EAGAIN: read everything there was
        auto *event = reinterpret_cast<fanotify_event_metadata *>(buffer);
        ssize_t left = length;
        for (; FAN_EVENT_OK(event, left); event = FAN_EVENT_NEXT(event, left)) {
            if (event->vers != FANOTIFY_METADATA_VERSION)
                return;
            if (event->mask & FAN_Q_OVERFLOW) {
                reportKernelOverflow();
                continue;
            }
            // Events caused by this process are skipped.
            if (!(event->mask & kMask) || (event->mask & FAN_ONDIR) || event->pid == self)
                continue;
            if (event->event_len < sizeof *event + sizeof(fanotify_event_info_fid))
                continue;
            auto *info = reinterpret_cast<fanotify_event_info_fid *>(event + 1);
            if (info->hdr.info_type != FAN_EVENT_INFO_TYPE_DFID_NAME)
                continue;
            auto *handle = reinterpret_cast<file_handle *>(info->handle);
            // The entry's name follows the handle's bytes.
            const char *name = reinterpret_cast<const char *>(handle->f_handle + handle->handle_bytes);
            if (!nameWanted(QByteArrayView(name)))
                continue;
            const QByteArray folder = folderOf(&info->fsid, handle);
            if (folder.isEmpty())
                continue;
            const QByteArray path = folder == "/" ? "/" + QByteArray(name) : folder + '/' + name;
            // The whole file system is marked: only the user's own places and files are reported.
            const bool created = (event->mask & FAN_CREATE) && !(event->mask & (FAN_CLOSE_WRITE | FAN_MOVED_TO));
            if (!IsInWatchScope(path, m_roots) || !isOwnRegularFile(path.constData(), created))
                continue;
            report(created                           ? FileChange::Kind::Created
                   : (event->mask & FAN_MOVED_TO) ? FileChange::Kind::MovedIn
                                                    : FileChange::Kind::Written,
                   path);
        }
    }
}
