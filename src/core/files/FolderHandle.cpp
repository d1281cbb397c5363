/*
 * Wraps an open folder descriptor and does each file operation by a single name relative to it,
 * with calls that do not follow a link in that name. Moving a handle hands over its descriptor and
 * leaves the source closed; subfolder and subfolderPath walk down one name at a time, each step
 * opened without following links. Failures throw IoError naming the handle's path plus the entry.
 */
#include "core/files/FolderHandle.h"

#include "core/Errors.h"
#include "core/files/OwnerOnly.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString systemMessage(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray native(const QString &name)
{
    return QFile::encodeName(name);
}

int openFolderAt(int dirFd, const QByteArray &name)
{
    // O_NOFOLLOW makes a link in the name's place fail to open instead of being entered.
    return ::openat(dirFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Empties and removes the folder name inside dirFd; links inside are removed as links.
int removeTreeAt(int dirFd, const QByteArray &name)
{
    const int fd = openFolderAt(dirFd, name);
    if (fd < 0)
        return errno;
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    // Errors are collected rather than returned at once: the walk goes on and keeps the first
    // failure, so as much as possible is removed.
    int error = 0;
    while (dirent *entry = ::readdir(dir)) {
        const QByteArray child(entry->d_name);
        if (child == "." || child == "..")
            continue;
        struct stat st;
        if (::fstatat(fd, child.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        // Subfolders recurse through the open descriptor; files, links and anything else are
        // unlinked, a link never followed.
        const int rc = S_ISDIR(st.st_mode) ? removeTreeAt(fd, child)
                                           : (::unlinkat(fd, child.constData(), 0) == 0 ? 0 : errno);
        if (rc != 0 && rc != ENOENT && error == 0)
            error = rc;
    }
    ::closedir(dir); // closes fd too
    if (error != 0)
        return error;
    // The folder itself is removed only when every child went, and a folder already gone counts as
    // success.
    if (::unlinkat(dirFd, name.constData(), AT_REMOVEDIR) != 0 && errno != ENOENT)
        return errno;
    return 0;
}
}

bool IsSingleComponent(const QString &name)
{
    // Example: "a" passes; "", ".", "..", "a/b" and a name holding a NUL character fail.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

FolderHandle::FolderHandle(int fd, const QString &path) : m_fd(fd), m_path(path) {}

FolderHandle::~FolderHandle()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

FolderHandle::FolderHandle(FolderHandle &&other) noexcept : m_fd(other.m_fd), m_path(std::move(other.m_path))
{
    // The moved-from handle gives up its descriptor, so only one destructor closes it.
    other.m_fd = -1;
}

FolderHandle &FolderHandle::operator=(FolderHandle &&other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.m_fd;
        m_path = std::move(other.m_path);
        other.m_fd = -1;
    }
    return *this;
}

FolderHandle FolderHandle::open(const QString &path)
{
    const int fd = ::open(native(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw IoError(QStringLiteral("Cannot open \"%1\": %2").arg(path, systemMessage(errno)));
    return FolderHandle(fd, path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/'));
}

FolderHandle FolderHandle::create(const QString &path)
{
    MakeOwnerFolders(path);
    return open(path);
}

void FolderHandle::fail(const char *what, const QString &name, int error) const
{
    throw IoError(QStringLiteral("Cannot %1 \"%2\": %3").arg(QLatin1String(what), m_path + name, systemMessage(error)));
}

void FolderHandle::checkName(const QString &name) const
{
    if (!IsSingleComponent(name))
        fail("use", name, EINVAL);
}

FolderHandle::Kind FolderHandle::kindOf(const QString &name) const
{
    struct stat st;
    // AT_SYMLINK_NOFOLLOW reports a link as Link even when it points at a folder; any failure to
    // examine the entry gives None.
    if (::fstatat(m_fd, native(name).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return Kind::None;
    if (S_ISLNK(st.st_mode))
        return Kind::Link;
    if (S_ISDIR(st.st_mode))
        return Kind::Folder;
    if (S_ISREG(st.st_mode))
        return Kind::File;
    return Kind::Other;
}

FolderHandle FolderHandle::subfolder(const QString &name, bool create) const
{
    checkName(name);
    const QByteArray n = native(name);
    int fd = openFolderAt(m_fd, n);
    if (fd < 0 && create) {
        // A link in the name's place is removed first, so the folder is created there instead of
        // the link being followed.
        if (kindOf(name) == Kind::Link)
            removeEntry(name);
        // EEXIST is accepted because the folder may appear between the first open and mkdirat; the
        // second open then decides.
        if (::mkdirat(m_fd, n.constData(), kOwnerFolderMode) != 0 && errno != EEXIST)
            fail("create", name, errno);
        fd = openFolderAt(m_fd, n);
        // ELOOP here means a link took the name meanwhile, which is reported as not a folder.
        if (fd < 0)
            fail("create", name, errno == ELOOP ? ENOTDIR : errno);
        ::fchmod(fd, kOwnerFolderMode);
    }
    // Without create, a missing or unopenable subfolder gives a closed handle rather than an
    // error.
    if (fd < 0)
        return {};
    return FolderHandle(fd, m_path + name + QLatin1Char('/'));
}

FolderHandle FolderHandle::duplicate() const
{
    // F_DUPFD_CLOEXEC keeps close-on-exec on the copy, which closes independently of this handle.
    const int fd = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        fail("open", QString(), errno);
    return FolderHandle(fd, m_path);
}

FolderHandle FolderHandle::subfolderPath(const QStringList &parts, bool create) const
{
    // Starting from a duplicate means reassigning current never closes this handle's own
    // descriptor.
    FolderHandle current = duplicate();
    for (const QString &part : parts) {
        current = current.subfolder(part, create);
        if (!current.isOpen())
            return {};
    }
    return current;
}

void FolderHandle::removeEntry(const QString &name) const
{
    checkName(name);
    if (::unlinkat(m_fd, native(name).constData(), 0) != 0 && errno != ENOENT)
        fail("delete", name, errno);
}

void FolderHandle::removeTree(const QString &name) const
{
    checkName(name);
    // A link, even one to a folder, is removed as a single entry and never walked.
    if (kindOf(name) != Kind::Folder) {
        removeEntry(name);
        return;
    }
    const int error = removeTreeAt(m_fd, native(name));
    if (error != 0 && error != ENOENT)
        fail("remove", name, error);
}

void FolderHandle::makeLink(const QString &name, const QByteArray &target) const
{
    checkName(name);
    const Kind kind = kindOf(name);
    // A folder standing at the name is left in place, so symlinkat then fails with the system's
    // reason.
    if (kind == Kind::Link || kind == Kind::File)
        removeEntry(name);
    if (::symlinkat(target.constData(), m_fd, native(name).constData()) != 0)
        fail("create the link", name, errno);
}

void FolderHandle::rename(const QString &from, const QString &to) const
{
    checkName(from);
    checkName(to);
    if (::renameat(m_fd, native(from).constData(), m_fd, native(to).constData()) != 0)
        fail("rename", from, errno);
}

void FolderHandle::setMode(const QString &name, mode_t mode) const
{
    checkName(name);
    // EOPNOTSUPP, which the system gives when a link's own mode cannot be set, is accepted, and so
    // is a missing entry.
    if (::fchmodat(m_fd, native(name).constData(), mode, AT_SYMLINK_NOFOLLOW) != 0 && errno != ENOENT
        && errno != EOPNOTSUPP)
        fail("change the mode of", name, errno);
}
