#include "OpenedUserFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {
// The root that path lies below, or empty.
QByteArray rootOf(const QByteArray &path, const QList<QByteArray> &roots)
{
    for (const QByteArray &root : roots)
        if (!root.isEmpty() && path.size() > root.size() + 1 && path.startsWith(root)
            && (root == "/" || path.at(root.size()) == '/'))
            return root;
    return {};
}
}

OpenedUserFile::OpenedUserFile(const QByteArray &path, const QList<QByteArray> &roots)
{
    const QByteArray root = rootOf(path, roots);
    if (root.isEmpty())
        return;
    int dir = ::open(root.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    const QList<QByteArray> parts = path.mid(root == "/" ? 1 : root.size() + 1).split('/');
    for (qsizetype i = 0; dir >= 0 && i + 1 < parts.size(); ++i) {
        const QByteArray &part = parts[i];
        const int next = part.isEmpty() || part == "." || part == ".."
                             ? -1
                             : ::openat(dir, part.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(dir);
        dir = next;
    }
    if (dir < 0)
        return;
    const QByteArray &name = parts.last();
    struct stat info;
    // lstat first: a link, a device or another user's file is never even opened (opening a FIFO would block).
    if (name.isEmpty() || ::fstatat(dir, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)
        || info.st_uid != ::geteuid()) {
        ::close(dir);
        return;
    }
    const int fd = ::openat(dir, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    ::close(dir);
    if (fd < 0)
        return;
    // What was opened is what counts: the path may have been swapped since the lstat.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        ::close(fd);
        return;
    }
    m_fd = fd;
}

OpenedUserFile::~OpenedUserFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool OpenedUserFile::isBeingWritten() const
{
    if (m_fd < 0)
        return false;
    if (::fcntl(m_fd, F_SETLEASE, F_RDLCK) == 0) {
        ::fcntl(m_fd, F_SETLEASE, F_UNLCK);
        return false;
    }
    return errno == EAGAIN;
}
