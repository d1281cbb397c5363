/*
 * Implements the shared file-system helpers: KB sizes with halves rounded to even, zipping an item
 * file and removing it, wildcard deletion of files and subfolders, and finding and using aside
 * names. Deletions treat a missing entry as already gone, and failures surface as IoError with the
 * system's message.
 */
#include "core/files/FileHelpers.h"

#include "core/Errors.h"
#include "core/files/OwnerOnly.h"
#include "core/files/ZipOpen.h"
#include "core/storedcopies/StoredCopies.h"

#include <QDir>
#include <QFile>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace {
QString systemMessage(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}
}

qint64 BytesToKB(qint64 bytes)
{
    const qint64 whole = bytes / 1024;
    const qint64 rest = bytes % 1024;
    // Example: 1536 bytes is 1 KB plus 512, and odd 1 rounds up to 2; 2560 bytes is 2 plus 512 and
    // stays 2; 1537 bytes has 513 over and gives 2.
    if (rest > 512 || (rest == 512 && (whole % 2) == 1))
        return whole + 1;
    return whole;
}

qint64 FileSizeKB(const QString &path)
{
    QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return -1;
    return BytesToKB(info.size());
}

qint64 FolderSizeKB(const QString &folder, qint64 stopAboveKB)
{
    qint64 sum = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        // Each file is rounded on its own: two files of 600 bytes add 1 + 1 = 2 KB, where their
        // 1200 bytes together would round to 1.
        sum += FileSizeKB(it.next());
        // The check follows each addition, so the returned sum can exceed stopAboveKB by up to one
        // file's size.
        if (stopAboveKB > 0 && sum > stopAboveKB)
            break;
    }
    return sum;
}

void DeleteFileOrThrow(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    // A missing file counts as deleted.
    if (::unlink(native.constData()) != 0 && errno != ENOENT)
        throw IoError(QStringLiteral("Cannot delete \"%1\": %2").arg(path, systemMessage(errno)));
}

void ZipItemFile(const QString &path, const QString &workingFolder)
{
    const QString name = QFileInfo(path).fileName();
    const QString target = workingFolder + name + kFileZipSuffix;
    zip_t *archive = OpenZipOrThrow(target, ZIP_CREATE | ZIP_TRUNCATE);
    // Every failure after the open discards the archive without writing it, and the source file is
    // left in place.
    auto fail = [&](const QString &what) {
        const QString message = QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);
        throw IoError(QStringLiteral("%1: %2").arg(what, message));
    };
    zip_source_t *source = zip_source_file(archive, QFile::encodeName(path).constData(), 0, -1);
    if (!source)
        fail(QStringLiteral("Cannot read \"%1\"").arg(path));
    const zip_int64_t index = zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    // When zip_file_add fails the source still belongs to the caller, so it is freed here.
    if (index < 0) {
        zip_source_free(source);
        fail(QStringLiteral("Cannot add \"%1\" to \"%2\"").arg(name, target));
    }
    zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 0);
    // libzip writes the archive to a temporary file and renames it on close: the target is never half-written.
    if (zip_close(archive) != 0)
        fail(QStringLiteral("Cannot write \"%1\"").arg(target));
    // libzip's temporary file follows the umask: the archive is the user's alone.
    ::chmod(QFile::encodeName(target).constData(), kOwnerFileMode);
    // The source file is deleted only after the archive has closed successfully.
    DeleteFileOrThrow(path);
}

namespace {
QRegularExpression shellMaskExpression(const QString &mask)
{
    // Only "*" and "?" are special: a stored name may hold "[", which Qt's own wildcards would read as a
    // character set and so match other files. Letter case counts, as it does for Linux file names.
    QString pattern;
    pattern.reserve(mask.size() * 2);
    // Example: mask "a[1]*" matches "a[1]x" but not "a1x", since the brackets are escaped as plain
    // characters.
    for (QChar c : mask) {
        if (c == QLatin1Char('*'))
            pattern += QLatin1String(".*");
        else if (c == QLatin1Char('?'))
            pattern += QLatin1Char('.');
        else
            pattern += QRegularExpression::escape(QString(c));
    }
    // Anchoring makes the whole name match, not a part of it; DotMatchesEverything lets "*" and
    // "?" cover a newline in a name.
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern), QRegularExpression::DotMatchesEverythingOption);
}
}

bool MatchesShellMask(const QString &name, const QString &mask)
{
    return shellMaskExpression(mask).match(name).hasMatch();
}

void DeleteMatchingFiles(const QString &folder, const QString &mask)
{
    const QRegularExpression expression = shellMaskExpression(mask);
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Matched against the bare file name, not the path, at every depth.
        if (expression.match(it.fileName()).hasMatch())
            files << path;
    }
    // Deleting only after the walk keeps the folder unchanged while the iterator lists it.
    for (const QString &file : files)
        DeleteFileOrThrow(file);
}

void DeleteSubfolders(const QString &folder)
{
    QStringList folders;
    QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        folders << it.next();
    // The iterator lists parents before their children, so the reverse order removes children first.
    std::sort(folders.begin(), folders.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    // A child's path is always longer than its parent's, so sorting by length puts every child
    // before its parent.
    for (const QString &f : folders) {
        QFileInfo info(f);
        const QByteArray native = QFile::encodeName(f);
        // A link to a folder is unlinked as a link; rmdir would refuse it.
        const int rc = info.isSymLink() ? ::unlink(native.constData()) : ::rmdir(native.constData());
        if (rc != 0 && errno != ENOENT)
            throw IoError(QStringLiteral("Cannot remove \"%1\": %2").arg(f, systemMessage(errno)));
    }
}

void ClearFolder(const QString &folder, bool removeFolder)
{
    DeleteMatchingFiles(folder, QStringLiteral("*"));
    DeleteSubfolders(folder);
    // The folder itself is removed only when asked, and only after it has been emptied.
    if (removeFolder && ::rmdir(QFile::encodeName(folder).constData()) != 0 && errno != ENOENT)
        throw IoError(QStringLiteral("Cannot remove \"%1\": %2").arg(folder, systemMessage(errno)));
}

QString AsideFileName(const QString &path, const QString &tag, const QDateTime &now)
{
    const QFileInfo info(path);
    // Example: "/d/a.tar.gz" with tag "bad" gives "/d/a.tar.bad-<stamp>.gz", since
    // completeBaseName keeps all but the last suffix.
    const QString stem = info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('.') + tag + QLatin1Char('-')
                         + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    QString name = stem + suffix;
    // A dangling link reports as not existing, so links are tested too: a name held by any entry
    // is skipped.
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
        name = stem + QStringLiteral("-%1").arg(n) + suffix;
    return name;
}

void MoveAside(const QString &path, const QString &aside)
{
    // A plain rename, which also moves a folder or a file the program may not read.
    if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) != 0)
        throw IoError(QStringLiteral("Cannot rename \"%1\" to \"%2\": %3").arg(path, aside, QString::fromLocal8Bit(std::strerror(errno))));
}
