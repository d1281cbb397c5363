/*
 * Copies single files, folder trees and folders-into-zip for the capture, turning each failure
 * into an IoError that names the path and the system's message. A single file is written either
 * through AtomicFileWriter (CopyFileReplacing, CopyTree) or into a scratch file beside the target
 * that is renamed over it (CopyOpenFileReplacing), so the target is replaced only after the whole
 * content was written. CopyTree walks the source with QDirIterator, recreates folders, copies
 * symbolic links as links and regular files through the writer, and lists in the optional created
 * list only what did not exist before. ZipFolderContents stores each file and each link, links to
 * folders included, under its path relative to the folder, with its Unix mode.
 */
#include "FileCopy.h"

#include "core/files/AtomicFile.h"
#include "core/Errors.h"
#include "core/files/ZipOpen.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace {
// One MiB: the size of each read in both copy loops, which bounds the memory a copy holds at once.
constexpr qint64 kChunk = 1 << 20;

QString systemMessage(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Writes the open source into target through the atomic writer: a short write fails the copy.
void copyOpenFile(QFile &in, const QString &target)
{
    AtomicFileWriter out(target);
    for (;;) {
        // An empty read means either end of file or a read error; error() tells them apart so a
        // failing source is not copied as a shorter file.
        const QByteArray buffer = in.read(kChunk);
        if (buffer.isEmpty()) {
            if (in.error() != QFileDevice::NoError)
                throw IoError(QStringLiteral("Cannot read \"%1\": %2").arg(in.fileName(), in.errorString()));
            break;
        }
        out.write(buffer);
    }
    out.commit();
    // Permissions are set after commit, on the file now standing at target.
    QFile::setPermissions(target, in.permissions());
}

QByteArray linkTarget(const QString &path)
{
    QByteArray buffer(4096, Qt::Uninitialized);
    // readlink returns the byte count without a terminating zero, so the buffer is cut to n; an
    // empty result makes callers skip the link.
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), buffer.data(), size_t(buffer.size()));
    if (n < 0)
        return {};
    buffer.truncate(n);
    return buffer;
}

void copyLink(const QString &source, const QString &target)
{
    const QByteArray to = linkTarget(source);
    if (to.isEmpty())
        return; // an unreadable link is skipped like an unreadable file
    const QByteArray native = QFile::encodeName(target);
    QFileInfo existing(target);
    // symlink fails when anything already stands at the target, so a file or link there is removed
    // first; a folder there makes the call below throw.
    if (existing.isSymLink() || existing.isFile())
        ::unlink(native.constData());
    if (::symlink(to.constData(), native.constData()) != 0)
        throw IoError(QStringLiteral("Cannot create the link \"%1\": %2").arg(target, systemMessage(errno)));
}

void makeFolder(const QString &path, QStringList *created)
{
    const QFileInfo info(path);
    if (info.isSymLink()) // a link where a folder belongs would lead the copy outside the target
        QFile::remove(path);
    // Checked again after the removal above, since info still describes the removed link.
    if (QFileInfo(path).isDir())
        return;
    if (!QDir().mkpath(path))
        throw IoError(QStringLiteral("Cannot create \"%1\": %2").arg(path, systemMessage(errno)));
    if (created)
        *created << path;
}

// Whether nothing (not even a dangling link) is at path yet.
bool isFree(const QString &path)
{
    const QFileInfo info(path);
    // exists() follows links and is false for a dangling one; isSymLink catches that case.
    return !info.exists() && !info.isSymLink();
}

[[noreturn]] void failZip(zip_t *archive, const QString &what)
{
    // The message is taken before zip_discard, which frees the archive the message belongs to.
    const QString message = QString::fromUtf8(zip_strerror(archive));
    zip_discard(archive);
    throw IoError(QStringLiteral("%1: %2").arg(what, message));
}
}

void CopyFileReplacing(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw IoError(QStringLiteral("Cannot copy \"%1\": %2").arg(source, in.errorString()));
    copyOpenFile(in, target);
}

void CopyOpenFileReplacing(int fd, const QString &target)
{
    struct stat source;
    if (::fstat(fd, &source) != 0)
        throw IoError(QStringLiteral("Cannot copy to \"%1\": %2").arg(target, systemMessage(errno)));
    // The scratch file lies in the target's folder so the final rename stays on one file system
    // and replaces the target in one step; mkostemp fills in the X's.
    QByteArray scratch = QFile::encodeName(target) + ".hoardly-XXXXXX";
    const int out = ::mkostemp(scratch.data(), O_CLOEXEC);
    if (out < 0)
        throw IoError(QStringLiteral("Cannot write \"%1\": %2").arg(target, systemMessage(errno)));
    const auto fail = [&](const QString &what, int error) {
        ::close(out);
        ::unlink(scratch.constData());
        throw IoError(QStringLiteral("%1 \"%2\": %3").arg(what, target, systemMessage(error)));
    };
    QByteArray buffer(kChunk, Qt::Uninitialized);
    off_t pos = 0;
    // Only data regions are copied and holes are skipped. Example: a 10 MB file with data at 0–1
    // MB and 9–10 MB copies those two ranges; SEEK_DATA from 1 MB jumps to 9 MB, and the ftruncate
    // below leaves 1–9 MB as a hole in the copy.
    while (pos < source.st_size) {
        off_t data = ::lseek(fd, pos, SEEK_DATA);
        // ENXIO from SEEK_DATA means no data lies at or after pos.
        if (data < 0 && errno == ENXIO)
            break; // only a hole is left
        if (data < 0)
            data = pos; // the file system cannot tell holes: everything counts as data
        off_t hole = ::lseek(fd, data, SEEK_HOLE);
        if (hole < 0 || hole > source.st_size)
            hole = source.st_size;
        for (off_t at = data; at < hole;) {
            const ssize_t n = ::pread(fd, buffer.data(), size_t(std::min<off_t>(kChunk, hole - at)), at);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                fail(QStringLiteral("Cannot read the source of"), errno);
            if (n == 0) {
                hole = at; // cut short while copying: the rest is what it is now, nothing
                break;
            }
            for (ssize_t done = 0; done < n;) {
                const ssize_t w = ::pwrite(out, buffer.constData() + done, size_t(n - done), at + done);
                if (w < 0 && errno == EINTR)
                    continue;
                // A write of zero bytes makes no progress and is reported as a full disk.
                if (w <= 0)
                    fail(QStringLiteral("Cannot write"), w < 0 ? errno : ENOSPC);
                done += w;
            }
            at += n;
        }
        pos = hole;
    }
    // Sets the final size, which also produces any trailing hole the loop skipped.
    if (::ftruncate(out, source.st_size) != 0)
        fail(QStringLiteral("Cannot write"), errno);
    ::fchmod(out, source.st_mode & 0777);
    // close can report write errors deferred by the file system, so it is checked before the
    // scratch file replaces the target.
    if (::close(out) != 0) {
        const int error = errno;
        ::unlink(scratch.constData());
        throw IoError(QStringLiteral("Cannot write \"%1\": %2").arg(target, systemMessage(error)));
    }
    if (::rename(scratch.constData(), QFile::encodeName(target).constData()) != 0) {
        const int error = errno;
        ::unlink(scratch.constData());
        throw IoError(QStringLiteral("Cannot write \"%1\": %2").arg(target, systemMessage(error)));
    }
}

void CopyTree(const QString &sourceFolder, const QString &targetFolder, QStringList *created)
{
    const QFileInfo top(sourceFolder);
    if (!top.isDir())
        throw IoError(QStringLiteral("Cannot copy \"%1\": %2").arg(sourceFolder, systemMessage(ENOENT)));
    const QDir source(sourceFolder);
    makeFolder(targetFolder, created);
    // Without FollowSymlinks the iterator does not descend into linked folders: they are copied as links.
    QDirIterator it(sourceFolder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        // Example: sourceFolder /a and path /a/b/c.txt give targetFolder/b/c.txt.
        const QString target = QDir(targetFolder).filePath(source.relativeFilePath(path));
        // Taken before the copy so that only entries that newly appear are added to created;
        // replaced files are not listed.
        const bool wasFree = isFree(target);
        if (info.isSymLink()) {
            copyLink(path, target);
        } else if (info.isDir()) {
            makeFolder(target, created);
            // makeFolder has already recorded the folder in created.
            continue;
        } else if (info.isFile()) {
            QFile in(path);
            if (!in.open(QIODevice::ReadOnly))
                continue; // unreadable source files are left out of the copy
            copyOpenFile(in, target);
        }
        if (created && wasFree && !isFree(target))
            *created << target;
    }
}

void ZipFolderContents(const QString &folder, const QString &zipPath)
{
    // ZIP_TRUNCATE empties an existing archive, so the result holds only this folder's current
    // contents.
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
            // The final 1 hands the malloc'd copy to libzip, which frees it.
            source = zip_source_buffer(archive, copy, zip_uint64_t(target.size()), 1);
        } else {
            source = zip_source_file(archive, QFile::encodeName(path).constData(), 0, -1);
        }
        if (!source)
            failZip(archive, QStringLiteral("Cannot read \"%1\"").arg(path));
        // ZIP_FL_OVERWRITE lets an entry of the same name replace an earlier one instead of
        // failing the add.
        const zip_int64_t index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            // A source that zip_file_add did not take still belongs to the caller and is freed
            // here.
            zip_source_free(source);
            failZip(archive, QStringLiteral("Cannot add \"%1\" to \"%2\"").arg(path, zipPath));
        }
        struct stat st;
        const bool haveMode = ::lstat(QFile::encodeName(path).constData(), &st) == 0;
        const zip_uint32_t mode = haveMode ? zip_uint32_t(st.st_mode) : zip_uint32_t(S_IFREG | 0644);
        // The Unix mode goes in the upper 16 bits of the external attributes; lstat keeps a link's
        // own type, which marks the entry as a link, and 0644 regular is used when lstat fails.
        zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, mode << 16);
        // Link entries hold only the short target path, so they are stored uncompressed.
        zip_set_file_compression(archive, zip_uint64_t(index), info.isSymLink() ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    // libzip writes into a temporary file and renames it on close: the archive is never half-written.
    if (zip_close(archive) != 0)
        failZip(archive, QStringLiteral("Cannot write \"%1\"").arg(zipPath));
}
