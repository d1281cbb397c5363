#include "ImageItems.h"

#include "ItemIcons.h"
#include "TextItems.h"

#include "core/Errors.h"
#include "core/SharedState.h"
#include "core/files/AtomicFile.h"
#include "core/files/FileHelpers.h"
#include "core/settings/SettingsKeys.h"
#include "core/storedcopies/StoredCopies.h"
#include "core/storedcopies/ZipExtract.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QImageWriter>

#include <array>
#include <sys/stat.h>

namespace {
const QString &kZipSuffix = kFileZipSuffix;

quint32 crc32Of(const QByteArray &bytes)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (char ch : bytes)
        crc = table[(crc ^ quint8(ch)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// What identifies one version of a file: a rewrite or replacement changes at least the change time.
struct FileStamp
{
    quint64 device = 0, inode = 0;
    qint64 size = -1, modifiedNs = 0, changedNs = 0;
    bool operator==(const FileStamp &) const = default;
};

bool stampOf(const QString &path, FileStamp *stamp)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    stamp->device = st.st_dev;
    stamp->inode = st.st_ino;
    stamp->size = st.st_size;
    stamp->modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp->changedNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return true;
}

// The JPEG a stored file stands for: its size and CRC-32 (for a zip, from the central directory).
struct JpegDigest
{
    FileStamp stamp;
    qint64 size = -1;
    quint32 crc = 0;
    bool crcKnown = false;
    QString entryName; // zipped copies: the JPEG's name inside the archive
};

// Digests of stored pictures by path, built lazily. Every use checks the file's stamp first, so an entry
// can never stand for content the file no longer has.
QHash<QString, JpegDigest> &digestCache()
{
    static QHash<QString, JpegDigest> cache;
    return cache;
}

bool hasJpgExtension(const QString &name)
{
    return name.toLower().endsWith(QLatin1String(".jpg"));
}

bool bytesEqualFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() != bytes.size())
        return false;
    return f.readAll() == bytes;
}

// Digest of a stored candidate; false when the file is not a candidate or cannot be read (a damaged
// archive in the working folder must not stop every later picture from being stored).
bool digestOf(const QString &path, bool zipped, JpegDigest *out)
{
    FileStamp stamp;
    if (!stampOf(path, &stamp))
        return false;
    auto &cache = digestCache();
    auto it = cache.find(path);
    if (it != cache.end() && it->stamp == stamp) {
        *out = *it;
        return true;
    }
    JpegDigest d;
    d.stamp = stamp;
    if (zipped) {
        try {
            const ZipEntryInfo entry = FirstZipEntry(path);
            if (entry.name.isEmpty() || entry.isSymLink)
                return false;
            d.size = entry.size;
            d.crc = entry.crc;
            d.crcKnown = true;
            d.entryName = entry.name;
        } catch (const IoError &) {
            return false;
        }
    } else {
        d.size = stamp.size;
    }
    cache.insert(path, d);
    *out = d;
    return true;
}

quint32 fileCrc(const QString &path, JpegDigest &d)
{
    if (!d.crcKnown) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) {
            d.crc = crc32Of(f.readAll());
            d.crcKnown = true;
            digestCache().insert(path, d);
        }
    }
    return d.crc;
}

// The first item with that caption becomes the capture's item.
bool locateCaption(SharedState &state, const QString &caption)
{
    const ItemTable &table = state.items;
    for (int row = 0; row < table.storedCount(); ++row) {
        if (table.storedRecord(row).values[fCaption].toString() == caption) {
            state.capture.itemId = table.storedRecord(row).values[fID].toInt();
            return true;
        }
    }
    return false;
}
}

QByteArray EncodeJpeg(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(100);
    // One pixel format for every source, so equal pixels always meet the encoder in the same form.
    if (!writer.write(image.convertToFormat(QImage::Format_RGB32)))
        throw IoError(QStringLiteral("Cannot encode the picture: %1").arg(writer.errorString()));
    return bytes;
}

bool IsImageExtension(const QString &ext)
{
    static const QStringList extensions = {QStringLiteral(".jpg"), QStringLiteral(".bmp"), QStringLiteral(".gif"),
                                           QStringLiteral(".jpeg"), QStringLiteral(".png"), QStringLiteral(".ico"),
                                           QStringLiteral(".wmf"), QStringLiteral(".emf")};
    return extensions.contains(ext);
}

bool FilesEqual(const QString &pathA, const QString &pathB)
{
    QFile a(pathA), b(pathB);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.size() != b.size())
        return false;
    constexpr qint64 chunk = 1 << 20;
    while (!a.atEnd()) {
        if (a.read(chunk) != b.read(chunk))
            return false;
    }
    return true;
}

QString ImageFileToCompare(SharedState &state, const QString &storedPath)
{
    const QString name = QFileInfo(storedPath).fileName();
    if (!Read(state.store(), Keys::ZipFolder))
        return hasJpgExtension(name) ? storedPath : QString();
    if (!name.endsWith(kZipSuffix) || !hasJpgExtension(name.chopped(kZipSuffix.size())))
        return QString();
    return ExtractFirstZipEntry(storedPath, state.folders.temp);
}

bool IsDuplicateImage(SharedState &state, const QByteArray &jpeg)
{
    const bool zipped = Read(state.store(), Keys::ZipFolder);
    const QString working = state.folders.working;
    const QStringList names = QDir(working).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    const quint32 crc = crc32Of(jpeg);
    for (const QString &name : names) {
        if (zipped ? !(name.endsWith(kZipSuffix) && hasJpgExtension(name.chopped(kZipSuffix.size())))
                   : !hasJpgExtension(name))
            continue;
        const QString path = working + name;
        JpegDigest d;
        if (!digestOf(path, zipped, &d) || d.size != jpeg.size())
            continue;
        if (zipped) {
            if (d.crc != crc)
                continue;
            // Equal size and checksum: confirm byte for byte on the extracted copy, as the archive holds it.
            const QString extracted = ImageFileToCompare(state, path);
            if (extracted.isEmpty())
                continue;
            const bool equal = bytesEqualFile(extracted, jpeg);
            QFile::remove(extracted);
            if (equal)
                return locateCaption(state, QFileInfo(extracted).fileName());
        } else {
            if (fileCrc(path, d) != crc || !bytesEqualFile(path, jpeg))
                continue;
            return locateCaption(state, name);
        }
    }
    return false;
}

QString FreeImageName(const SharedState &state)
{
    // Taken in either form (a copy made before "ZipFolder" was switched is an older item's) and by any
    // item's caption, as file names are: two items sharing a name would share, and delete, one copy.
    const ItemTable &table = state.items;
    QSet<QString> captions;
    for (int row = 0; row < table.storedCount(); ++row)
        captions.insert(table.storedRecord(row).values[fCaption].toString().toLower());
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("image%1.jpg").arg(n);
        if (!StoredNameTaken(state.folders, name, true) && !captions.contains(name))
            return name;
    }
}

bool StoreImage(SharedState &state, const QImage &image)
{
    const QByteArray jpeg = EncodeJpeg(image);
    if (IsDuplicateImage(state, jpeg))
        return false;

    const bool zipped = Read(state.store(), Keys::ZipFolder);
    const QString name = FreeImageName(state);
    const QString stored = state.folders.working + name;
    QString sizeSource = stored;
    WriteFileAtomically(stored, jpeg);
    try {
        const int icon = AddItemIcon(state, stored);
        if (zipped) {
            sizeSource = state.folders.temp + name;
            WriteFileAtomically(sizeSource, jpeg);
            ZipItemFile(stored, state.folders.working);
        }
        AppendItem(state, name, icon, sizeSource);
    } catch (const IoError &) {
        // No item points at the picture yet: leave no stray copy behind for the next attempt to trip on.
        if (state.items.findStoredRowByContent(name) < 0) {
            QFile::remove(stored);
            if (zipped)
                QFile::remove(stored + kZipSuffix);
        }
        throw;
    }
    return true;
}

void ForgetStoredImageDigests()
{
    digestCache().clear();
}
