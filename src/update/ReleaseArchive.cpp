/*
 * Checks and unpacks a release ZIP into the staging folder with libzip. UnpackRelease opens the
 * archive with consistency checks and validates each entry's name and declared size before
 * extractEntry copies the entry's bytes into a newly created file. It then checks that the
 * required names are present. Any failure empties the folder again; on success the files get their
 * modes and their names come back in ProgramSetNames order. The fixed name lists and site path
 * pieces are shared with the download and swap code.
 */
#include "ReleaseArchive.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <zip.h>

#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Lets unique_ptr release both libzip handle kinds; zip_discard closes the archive without writing
// anything back, which suits an archive opened read-only.
struct ZipCloser
{
    void operator()(zip_t *archive) const { zip_discard(archive); }
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};

// Loops because write may accept fewer bytes than asked. A call interrupted by a signal (EINTR) is
// retried; any other error returns false and leaves errno for the caller's message.
bool writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// Copies one entry into a new file that no link or earlier file can stand in for.
QString extractEntry(zip_t *archive, zip_int64_t index, qint64 expected, const QString &target)
{
    std::unique_ptr<zip_file_t, ZipCloser> entry(zip_fopen_index(archive, zip_uint64_t(index), 0));
    if (!entry)
        return QStringLiteral("The update archive is damaged.");
    // O_CREAT|O_EXCL fails when the target already exists, and O_NOFOLLOW refuses a symbolic link
    // as the last path part, so the bytes only go into a file made by this call. Mode 0600 holds
    // until UnpackRelease sets the final mode.
    const int fd = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return QStringLiteral("Could not write %1: %2").arg(target, QString::fromLocal8Bit(strerror(errno)));
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    qint64 total = 0;
    QString problem;
    for (;;) {
        const zip_int64_t n = zip_fread(entry.get(), buffer.data(), zip_uint64_t(buffer.size()));
        if (n < 0) {
            problem = QStringLiteral("The update archive is damaged.");
            break;
        }
        if (n == 0)
            break;
        total += n;
        // The running total is compared with the size the directory declared, so an entry that
        // inflates beyond it is stopped before that chunk is written. Example: with expected
        // 100000, reads of 65536 and 65536 give 131072 > 100000, and the second chunk is never
        // written.
        if (total > expected) {
            problem = QStringLiteral("The update archive is damaged.");
            break;
        }
        if (!writeAll(fd, buffer.constData(), n)) {
            problem = QStringLiteral("Could not write %1: %2").arg(target, QString::fromLocal8Bit(strerror(errno)));
            break;
        }
    }
    // A short entry is refused as well: the bytes written must equal the declared size exactly.
    if (problem.isEmpty() && total != expected)
        problem = QStringLiteral("The update archive is damaged.");
    // Flushed before close so the file's content is on disk before later steps rename it into
    // place.
    if (problem.isEmpty() && ::fsync(fd) != 0)
        problem = QStringLiteral("Could not write %1: %2").arg(target, QString::fromLocal8Bit(strerror(errno)));
    ::close(fd);
    return problem;
}

// Removes plain files, hidden ones included, but not subfolders; extractEntry only ever creates
// plain files.
void emptyFolder(const QString &folder)
{
    QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        dir.remove(name);
}
}

// The list ends with the main program, and the swap renames files in this order, so the main
// program comes last.
QStringList ProgramSetNames()
{
    return {QStringLiteral("libhoardly_webview.so"), QStringLiteral("hoardlyctl"), QStringLiteral("hoardly")};
}

QStringList RequiredProgramNames()
{
    return {QStringLiteral("hoardlyctl"), QStringLiteral("hoardly")};
}

QString ReleasePlatformSegment()
{
    return QStringLiteral("linux-x86_64");
}

QString ReleaseFileName()
{
    return QStringLiteral("hoardly.zip");
}

UnpackResult UnpackRelease(const QString &archivePath, const QString &folder)
{
    UnpackResult result;
    int error = 0;
    // ZIP_CHECKCONS has libzip check the archive's structure on open; every open failure is
    // reported as "not a program archive".
    std::unique_ptr<zip_t, ZipCloser> archive(zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!archive) {
        result.problem = QStringLiteral("The update is not a program archive.");
        return result;
    }
    const QStringList allowed = ProgramSetNames();
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    // A negative count (libzip's error) or zero is refused, and so is anything beyond the three
    // allowed names, before any extraction.
    if (count <= 0 || count > allowed.size()) {
        result.problem = QStringLiteral("The update archive does not hold the program's files.");
        return result;
    }
    QSet<QString> seen;
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count && result.problem.isEmpty(); ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        // Both the name and the size must be known, because both are checked below.
        if (zip_stat_index(archive.get(), zip_uint64_t(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME) ||
            !(stat.valid & ZIP_STAT_SIZE)) {
            result.problem = QStringLiteral("The update archive is damaged.");
            break;
        }
        const QString name = QString::fromUtf8(stat.name);
        // Names must equal an allowed name exactly, so any entry with a folder part, such as
        // "x/hoardly", is refused. A repeat is caught by seen. left(80) caps the length of the
        // message.
        if (!allowed.contains(name) || seen.contains(name)) {
            result.problem = QStringLiteral("The update archive holds a file that is not part of Hoardly: %1").arg(name.left(80));
            break;
        }
        seen.insert(name);
        total += qint64(stat.size);
        // Each declared size and the running sum are checked before extracting. Example: two
        // entries of 200 MiB each make the total 400 MiB, above 300 MiB, so the second is never
        // written.
        if (qint64(stat.size) > MaxReleaseBytes || total > MaxReleaseBytes) {
            result.problem = QStringLiteral("The update archive is too large.");
            break;
        }
        // extractEntry returns an empty string on success, and the loop condition continues only
        // while problem stays empty.
        result.problem = extractEntry(archive.get(), i, qint64(stat.size), folder + QLatin1Char('/') + name);
    }
    // The required names are checked after the loop; the .so module may be absent.
    for (const QString &name : RequiredProgramNames())
        if (result.problem.isEmpty() && !seen.contains(name))
            result.problem = QStringLiteral("The update archive does not hold the program's files.");
    // Staging therefore holds either the whole checked set or nothing.
    if (!result.problem.isEmpty()) {
        emptyFolder(folder);
        return result;
    }
    // Walks allowed rather than seen, so names are returned in ProgramSetNames order whatever the
    // archive order was.
    for (const QString &name : allowed) {
        if (!seen.contains(name))
            continue;
        const bool program = !name.endsWith(QLatin1String(".so"));
        ::chmod(QFile::encodeName(folder + QLatin1Char('/') + name).constData(), program ? 0755 : 0644);
        result.names << name;
    }
    result.ok = true;
    return result;
}
