/*
 * Reads and extracts ZIP archives through libzip. Every public function opens the archive
 * read-only through openArchive, whose unique_ptr discards it on any exit. entryInfo reads an
 * entry's name, size, CRC and Unix link bit from the central directory, and readPieces streams
 * decompressed bytes in 64 KiB pieces to readEntry, which collects them in memory, or to
 * writeEntry, which feeds an AtomicFileWriter. ExtractZip walks all entries, drops unsafe names,
 * resolves each parent through folderInside and records the links it creates so no later entry is
 * written through them.
 */
#include "core/storedcopies/ZipExtract.h"

#include "core/files/AtomicFile.h"
#include "core/files/FolderHandle.h"
#include "core/Errors.h"
#include "core/files/ZipOpen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace {
// Size of one read piece; readPieces keeps a buffer of this size on the stack.
constexpr qint64 kChunk = 1 << 16;
// Largest link target accepted from an archive entry; a longer one makes readEntry throw.
constexpr qint64 kMaxLinkTarget = 4096;

struct ArchiveCloser
{
    void operator()(zip_t *z) const { zip_discard(z); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct EntryCloser
{
    void operator()(zip_file_t *f) const { zip_fclose(f); }
};
using Entry = std::unique_ptr<zip_file_t, EntryCloser>;

Archive openArchive(const QString &zipPath)
{
    zip_t *z = OpenZipOrThrow(zipPath, ZIP_RDONLY);
    return Archive(z);
}

// Adds libzip's message for the archive's last error to the IoError.
[[noreturn]] void failRead(zip_t *z, const QString &zipPath)
{
    throw IoError(QStringLiteral("Cannot read \"%1\": %2").arg(zipPath, QString::fromUtf8(zip_strerror(z))));
}

ZipEntryInfo entryInfo(zip_t *z, zip_uint64_t index, const QString &zipPath)
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z, index, 0, &st) != 0)
        failRead(z, zipPath);
    ZipEntryInfo info;
    info.name = QString::fromUtf8(st.name);
    // A size the central directory does not supply becomes -1, which no real file size equals; a
    // missing CRC becomes 0.
    info.size = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : -1;
    info.crc = (st.valid & ZIP_STAT_CRC) ? st.crc : 0;
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    // Only entries made on Unix carry st_mode in the high 16 bits of the external attributes; for
    // others isSymLink stays false.
    if (zip_file_get_external_attributes(z, index, 0, &opsys, &attributes) == 0 && opsys == ZIP_OPSYS_UNIX)
        info.isSymLink = S_ISLNK(attributes >> 16);
    return info;
}

// Hands an entry's bytes to take piece by piece.
template <typename Take>
void readPieces(zip_t *z, zip_uint64_t index, const QString &zipPath, Take take)
{
    // If take throws, the Entry closes the zip file during unwinding.
    Entry file(zip_fopen_index(z, index, 0));
    if (!file)
        failRead(z, zipPath);
    char buffer[kChunk];
    for (;;) {
        const zip_int64_t n = zip_fread(file.get(), buffer, sizeof buffer);
        if (n < 0)
            failRead(z, zipPath);
        if (n == 0)
            return;
        take(buffer, n);
    }
}

QByteArray readEntry(zip_t *z, zip_uint64_t index, qint64 limit, const QString &zipPath)
{
    QByteArray bytes;
    readPieces(z, index, zipPath, [&](const char *piece, zip_int64_t n) {
        bytes.append(piece, qsizetype(n));
        // A limit of 0, as ReadFirstZipEntry passes, means no limit; otherwise the check runs
        // after each piece, so at most one piece beyond the limit is held before the throw.
        if (limit > 0 && bytes.size() > limit)
            throw IoError(QStringLiteral("Cannot read \"%1\": entry too large").arg(zipPath));
    });
    return bytes;
}

void writeEntry(zip_t *z, zip_uint64_t index, const FolderHandle &folder, const QString &name, const QString &zipPath)
{
    // Renamed over the name when complete: a link left there is replaced, never written through.
    AtomicFileWriter out(folder, name);
    readPieces(z, index, zipPath, [&](const char *piece, zip_int64_t n) { out.write(piece, n); });
    out.commit();
}

// The folder of a relative path below root, made as needed. A link the archive itself made on the way, or
// a file, means the entry is not written; a link that was there before is taken away and a folder made in
// its place. Never passes through a link.
FolderHandle folderInside(const FolderHandle &root, const QStringList &parts, const QSet<QString> &linksMade)
{
    // duplicate gives an independent handle that can be replaced step by step without touching
    // root.
    FolderHandle current = root.duplicate();
    QString relative;
    for (const QString &part : parts) {
        // relative rebuilds the path joined by single slashes, the same form ExtractZip stores in
        // linksMade, so "a//b" and "a/b" compare equal.
        relative += (relative.isEmpty() ? QString() : QStringLiteral("/")) + part;
        const FolderHandle::Kind kind = current.kindOf(part);
        // The empty handle returned here is not open, which tells the caller to skip the entry.
        if (linksMade.contains(relative) || kind == FolderHandle::Kind::File || kind == FolderHandle::Kind::Other)
            return {};
        current = current.subfolder(part, true);
    }
    return current;
}
}

bool IsSafeZipEntryName(const QString &name)
{
    // "/etc/x", "a\\b" and names with a NUL are refused here; below, "C:x" is refused for the
    // colon in second place and "a/../b" or "./a" for their dot parts, while "a//b" and "dir/"
    // pass.
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name.contains(QChar(0)))
        return false;
    if (name.size() >= 2 && name[1] == QLatin1Char(':'))
        return false;
    const QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return false;
    for (const QString &part : parts)
        if (part == QLatin1String("..") || part == QLatin1String("."))
            return false;
    return true;
}

QStringList ZipEntryNames(const QString &zipPath)
{
    Archive z = openArchive(zipPath);
    QStringList names;
    const zip_int64_t count = zip_get_num_entries(z.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i)
        names << QString::fromUtf8(zip_get_name(z.get(), zip_uint64_t(i), 0));
    return names;
}

ZipEntryInfo FirstZipEntry(const QString &zipPath)
{
    Archive z = openArchive(zipPath);
    // An archive with no entries gives a default info: empty name, size -1.
    if (zip_get_num_entries(z.get(), 0) <= 0)
        return {};
    return entryInfo(z.get(), 0, zipPath);
}

QByteArray ReadFirstZipEntry(const QString &zipPath)
{
    Archive z = openArchive(zipPath);
    if (zip_get_num_entries(z.get(), 0) <= 0)
        return {};
    return readEntry(z.get(), 0, 0, zipPath);
}

QString ExtractFirstZipEntry(const QString &zipPath, const QString &folder)
{
    Archive z = openArchive(zipPath);
    if (zip_get_num_entries(z.get(), 0) <= 0)
        return {};
    const ZipEntryInfo info = entryInfo(z.get(), 0, zipPath);
    // A link, an unsafe name or a name with a folder part yields an empty result, so a written
    // file always lands directly in folder.
    if (info.isSymLink || !IsSafeZipEntryName(info.name) || info.name.contains(QLatin1Char('/')))
        return {};
    const FolderHandle target = FolderHandle::create(folder);
    writeEntry(z.get(), 0, target, info.name, zipPath);
    return target.path() + info.name;
}

int ExtractZip(const QString &zipPath, const QString &folder)
{
    Archive z = openArchive(zipPath);
    const FolderHandle root = FolderHandle::create(folder);
    const zip_int64_t count = zip_get_num_entries(z.get(), 0);
    QSet<QString> linksMade;
    int written = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const ZipEntryInfo info = entryInfo(z.get(), zip_uint64_t(i), zipPath);
        if (!IsSafeZipEntryName(info.name))
            continue;
        QStringList parts = info.name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        // Folder entries only create their folders; the result is not checked and they are not
        // counted.
        if (info.name.endsWith(QLatin1Char('/'))) {
            folderInside(root, parts, linksMade);
            continue;
        }
        // parts is not empty here because the name passed IsSafeZipEntryName.
        const QString fileName = parts.takeLast();
        const FolderHandle into = folderInside(root, parts, linksMade);
        if (!into.isOpen())
            continue;
        // The target is read with the 4096-byte cap and made a link; its normalized path is
        // recorded so that an entry such as "x/y" after a link "x" is skipped rather than written
        // through it.
        if (info.isSymLink) {
            const QByteArray linkTarget = readEntry(z.get(), zip_uint64_t(i), kMaxLinkTarget, zipPath);
            into.makeLink(fileName, linkTarget);
            linksMade.insert(info.name.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/')));
        } else {
            writeEntry(z.get(), zip_uint64_t(i), into, fileName, zipPath);
        }
        // Counts only files and links written; skipped entries and folder entries are not
        // included.
        ++written;
    }
    return written;
}
