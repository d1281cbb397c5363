#include "ZipExtract.h"

#include "core/files/AtomicFile.h"
#include "core/Errors.h"
#include "core/files/ZipOpen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace {
constexpr qint64 kChunk = 1 << 16;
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
    info.size = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : -1;
    info.crc = (st.valid & ZIP_STAT_CRC) ? st.crc : 0;
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(z, index, 0, &opsys, &attributes) == 0 && opsys == ZIP_OPSYS_UNIX)
        info.isSymLink = S_ISLNK(attributes >> 16);
    return info;
}

QByteArray readEntry(zip_t *z, zip_uint64_t index, qint64 limit, const QString &zipPath)
{
    Entry file(zip_fopen_index(z, index, 0));
    if (!file)
        failRead(z, zipPath);
    QByteArray bytes;
    char buffer[kChunk];
    for (;;) {
        const zip_int64_t n = zip_fread(file.get(), buffer, sizeof buffer);
        if (n < 0)
            failRead(z, zipPath);
        if (n == 0)
            break;
        bytes.append(buffer, qsizetype(n));
        if (limit > 0 && bytes.size() > limit)
            throw IoError(QStringLiteral("Cannot read \"%1\": entry too large").arg(zipPath));
    }
    return bytes;
}

void writeEntry(zip_t *z, zip_uint64_t index, const QString &target, const QString &zipPath)
{
    Entry file(zip_fopen_index(z, index, 0));
    if (!file)
        failRead(z, zipPath);
    // A link left at the target is replaced by the rename, never written through.
    AtomicFileWriter out(target);
    char buffer[kChunk];
    for (;;) {
        const zip_int64_t n = zip_fread(file.get(), buffer, sizeof buffer);
        if (n < 0)
            failRead(z, zipPath);
        if (n == 0)
            break;
        out.write(buffer, n);
    }
    out.commit();
}

// Creates the folders of a relative path below root one by one; refuses to pass through a link or a file,
// so that nothing is ever created outside root.
bool makeFoldersInside(const QString &root, const QStringList &parts)
{
    QString path = root;
    for (const QString &part : parts) {
        path += QLatin1Char('/') + part;
        const QFileInfo info(path);
        if (info.isSymLink())
            return false;
        if (!info.exists()) {
            if (!QDir().mkdir(path))
                throw IoError(QStringLiteral("Cannot create \"%1\"").arg(path));
        } else if (!info.isDir()) {
            return false;
        }
    }
    return true;
}
}

bool IsSafeZipEntryName(const QString &name)
{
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
    if (info.isSymLink || !IsSafeZipEntryName(info.name) || info.name.contains(QLatin1Char('/')))
        return {};
    const QString target = QDir(folder).filePath(info.name);
    writeEntry(z.get(), 0, target, zipPath);
    return target;
}

int ExtractZip(const QString &zipPath, const QString &folder)
{
    Archive z = openArchive(zipPath);
    if (!QDir().mkpath(folder))
        throw IoError(QStringLiteral("Cannot create \"%1\"").arg(folder));
    const QString root = QFileInfo(folder).canonicalFilePath();
    const zip_int64_t count = zip_get_num_entries(z.get(), 0);
    int written = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const ZipEntryInfo info = entryInfo(z.get(), zip_uint64_t(i), zipPath);
        if (!IsSafeZipEntryName(info.name))
            continue;
        QStringList parts = info.name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (info.name.endsWith(QLatin1Char('/'))) {
            makeFoldersInside(root, parts);
            continue;
        }
        const QString fileName = parts.takeLast();
        if (!makeFoldersInside(root, parts))
            continue;
        const QString target = root + QLatin1Char('/') + parts.join(QLatin1Char('/'))
                               + (parts.isEmpty() ? QString() : QStringLiteral("/")) + fileName;
        if (info.isSymLink) {
            const QByteArray linkTarget = readEntry(z.get(), zip_uint64_t(i), kMaxLinkTarget, zipPath);
            const QByteArray native = QFile::encodeName(target);
            ::unlink(native.constData());
            if (::symlink(linkTarget.constData(), native.constData()) != 0)
                throw IoError(QStringLiteral("Cannot create the link \"%1\"").arg(target));
        } else {
            writeEntry(z.get(), zip_uint64_t(i), target, zipPath);
        }
        ++written;
    }
    return written;
}
