#include "core/storedcopies/FileCopy.h"

#include "core/Errors.h"
#include "core/files/AtomicFile.h"
#include "core/files/FolderHandle.h"
#include "core/files/Folders.h"
#include "core/files/OwnerOnly.h"
#include "core/files/ZipOpen.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace {
constexpr size_t kChunk = 1 << 20;

QString systemMessage(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Owner-only, keeping the owner's right to run the file.
mode_t copyMode(mode_t sourceMode)
{
    return kOwnerFileMode | (sourceMode & S_IXUSR);
}

// Reads the open source descriptor from its start to its end into out. Only the parts that hold data are
// read and written; holes stay holes, so a sparse file takes no more room in its copy than at its source.
void copyDescriptor(int in, const QString &sourcePath, AtomicFileWriter &out)
{
    QByteArray buffer(qsizetype(kChunk), Qt::Uninitialized);
    off_t pos = 0;
    for (;;) {
        off_t data = ::lseek(in, pos, SEEK_DATA);
        if (data < 0 && errno == ENXIO) {
            // Only a hole is left (or nothing): the copy ends as long as the source.
            const off_t end = ::lseek(in, 0, SEEK_END);
            if (end > pos)
                out.skip(end - pos);
            break;
        }
        if (data < 0)
            data = pos; // a file system that cannot tell holes: everything counts as data
        if (data > pos)
            out.skip(data - pos);
        off_t hole = ::lseek(in, data, SEEK_HOLE);
        const bool knowsHoles = hole >= 0;
        if (::lseek(in, data, SEEK_SET) < 0)
            throw IoError(QStringLiteral("Cannot read \"%1\": %2").arg(sourcePath, systemMessage(errno)));
        pos = data;
        bool atEnd = false;
        while (!knowsHoles || pos < hole) {
            const size_t want = knowsHoles ? size_t(std::min<off_t>(off_t(kChunk), hole - pos)) : kChunk;
            const ssize_t n = ::read(in, buffer.data(), want);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                throw IoError(QStringLiteral("Cannot read \"%1\": %2").arg(sourcePath, systemMessage(errno)));
            if (n == 0) {
                atEnd = true; // cut short while copying: the rest is what it is now, nothing
                break;
            }
            out.write(buffer.constData(), n);
            pos += n;
        }
        if (atEnd || !knowsHoles)
            break;
    }
    out.commit();
}

struct Descriptor
{
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

QByteArray linkTargetAt(int dirFd, const QByteArray &name)
{
    QByteArray buffer(4096, Qt::Uninitialized);
    const ssize_t n = ::readlinkat(dirFd, name.constData(), buffer.data(), size_t(buffer.size()));
    if (n <= 0)
        return {};
    buffer.truncate(n);
    return buffer;
}

QByteArray linkTarget(const QString &path)
{
    return linkTargetAt(AT_FDCWD, QFile::encodeName(path));
}

void copyFolder(int sourceFd, const QString &sourcePath, const FolderHandle &target, QStringList *created)
{
    DIR *dir = ::fdopendir(::fcntl(sourceFd, F_DUPFD_CLOEXEC, 0));
    if (!dir)
        return; // an unreadable folder is left out like an unreadable file
    QList<QByteArray> names;
    while (dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << name;
    }
    ::closedir(dir);
    for (const QByteArray &raw : names) {
        const QString name = QFile::decodeName(raw);
        if (!IsSingleComponent(name) || QFile::encodeName(name) != raw)
            continue; // a name this program cannot spell back is left out
        struct stat st;
        if (::fstatat(sourceFd, raw.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        const QString sourceChild = sourcePath + name;
        const bool wasFree = target.kindOf(name) == FolderHandle::Kind::None;
        if (S_ISLNK(st.st_mode)) {
            const QByteArray to = linkTargetAt(sourceFd, raw);
            if (to.isEmpty())
                continue; // an unreadable link is skipped like an unreadable file
            target.makeLink(name, to);
        } else if (S_ISDIR(st.st_mode)) {
            Descriptor child{::openat(sourceFd, raw.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
            if (child.fd < 0)
                continue;
            const FolderHandle sub = target.subfolder(name, true);
            if (created && wasFree)
                *created << target.path() + name;
            copyFolder(child.fd, sourceChild + QLatin1Char('/'), sub, created);
            continue;
        } else if (S_ISREG(st.st_mode)) {
            Descriptor in{::openat(sourceFd, raw.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)};
            if (in.fd < 0)
                continue; // unreadable source files are left out of the copy
            AtomicFileWriter out(target, name, copyMode(st.st_mode));
            copyDescriptor(in.fd, sourceChild, out);
        } else {
            continue; // devices, pipes and sockets are no content
        }
        if (created && wasFree)
            *created << target.path() + name;
    }
}

[[noreturn]] void failZip(zip_t *archive, const QString &what)
{
    const QString message = QString::fromUtf8(zip_strerror(archive));
    zip_discard(archive);
    throw IoError(QStringLiteral("%1: %2").arg(what, message));
}
}

void CopyFileReplacing(const QString &source, const QString &target)
{
    Descriptor in{::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC)};
    struct stat st;
    if (in.fd < 0 || ::fstat(in.fd, &st) != 0)
        throw IoError(QStringLiteral("Cannot copy \"%1\": %2").arg(source, systemMessage(errno)));
    if (S_ISDIR(st.st_mode))
        throw IoError(QStringLiteral("Cannot copy \"%1\": %2").arg(source, systemMessage(EISDIR)));
    AtomicFileWriter out(target, copyMode(st.st_mode));
    copyDescriptor(in.fd, source, out);
}

void CopyOpenFileReplacing(int fd, const QString &target)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        throw IoError(QStringLiteral("Cannot copy to \"%1\": %2").arg(target, systemMessage(errno)));
    if (S_ISDIR(st.st_mode))
        throw IoError(QStringLiteral("Cannot copy to \"%1\": %2").arg(target, systemMessage(EISDIR)));
    AtomicFileWriter out(target, copyMode(st.st_mode));
    copyDescriptor(fd, target, out);
}

void CopyOpenFileInto(int fd, const FolderHandle &folder, const QString &name)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        throw IoError(QStringLiteral("Cannot copy to \"%1\": %2").arg(name, systemMessage(errno)));
    if (S_ISDIR(st.st_mode))
        throw IoError(QStringLiteral("Cannot copy to \"%1\": %2").arg(name, systemMessage(EISDIR)));
    AtomicFileWriter out(folder, name, copyMode(st.st_mode));
    copyDescriptor(fd, name, out);
}

void CopyFileInto(const QString &source, const FolderHandle &folder, const QString &name)
{
    Descriptor in{::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC)};
    struct stat st;
    if (in.fd < 0 || ::fstat(in.fd, &st) != 0)
        throw IoError(QStringLiteral("Cannot copy \"%1\": %2").arg(source, systemMessage(errno)));
    if (S_ISDIR(st.st_mode))
        throw IoError(QStringLiteral("Cannot copy \"%1\": %2").arg(source, systemMessage(EISDIR)));
    AtomicFileWriter out(folder, name, copyMode(st.st_mode));
    copyDescriptor(in.fd, source, out);
}

void CopyTree(const QString &sourceFolder, const QString &targetFolder, QStringList *created)
{
    Descriptor source{::open(QFile::encodeName(sourceFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (source.fd < 0)
        throw IoError(QStringLiteral("Cannot copy \"%1\": %2").arg(sourceFolder, systemMessage(errno)));
    // The target's own folder is reached from its parent without following a link: a link left there by
    // an earlier copy would lead the whole copy elsewhere.
    const QFileInfo info(QDir::cleanPath(targetFolder));
    const FolderHandle parent = FolderHandle::create(info.absolutePath());
    const QString name = info.fileName();
    const bool wasFree = parent.kindOf(name) == FolderHandle::Kind::None;
    const FolderHandle target = parent.subfolder(name, true);
    if (created && wasFree)
        *created << parent.path() + name;
    copyFolder(source.fd, WithTrailingSlash(sourceFolder), target, created);
}

void ZipFolderContents(const QString &folder, const QString &zipPath)
{
    zip_t *archive = OpenZipOrThrow(zipPath, ZIP_CREATE | ZIP_TRUNCATE);
    const QDir root(folder);
    QDirIterator it(folder, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    // Links to folders are not files to the iterator; list them apart so they are kept as links too.
    QDirIterator dirs(folder, QDir::Dirs | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    QStringList paths;
    while (it.hasNext())
        paths << it.next();
    while (dirs.hasNext()) {
        const QString path = dirs.next();
        if (dirs.fileInfo().isSymLink())
            paths << path;
    }
    for (const QString &path : paths) {
        const QFileInfo info(path);
        const QByteArray name = root.relativeFilePath(path).toUtf8();
        zip_source_t *source = nullptr;
        QByteArray target;
        if (info.isSymLink()) {
            target = linkTarget(path);
            if (target.isEmpty())
                continue;
            // The buffer is read when the archive is closed: keep it alive in a copy owned by libzip.
            void *copy = ::malloc(size_t(target.size()));
            std::memcpy(copy, target.constData(), size_t(target.size()));
            source = zip_source_buffer(archive, copy, zip_uint64_t(target.size()), 1);
        } else {
            source = zip_source_file(archive, QFile::encodeName(path).constData(), 0, -1);
        }
        if (!source)
            failZip(archive, QStringLiteral("Cannot read \"%1\"").arg(path));
        const zip_int64_t index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(source);
            failZip(archive, QStringLiteral("Cannot add \"%1\" to \"%2\"").arg(path, zipPath));
        }
        struct stat st;
        const bool haveMode = ::lstat(QFile::encodeName(path).constData(), &st) == 0;
        const zip_uint32_t mode = haveMode ? zip_uint32_t(st.st_mode) : zip_uint32_t(S_IFREG | 0644);
        zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, mode << 16);
        zip_set_file_compression(archive, zip_uint64_t(index), info.isSymLink() ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    // libzip writes into a temporary file and renames it on close (replacing a link, never following it):
    // the archive is never half-written. Its mode follows the umask, so it is set afterwards.
    if (zip_close(archive) != 0)
        failZip(archive, QStringLiteral("Cannot write \"%1\"").arg(zipPath));
    ::chmod(QFile::encodeName(zipPath).constData(), kOwnerFileMode);
}
