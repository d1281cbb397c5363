/*
 * Writes and reads the item icon list as one byte block: magic, version, image count, then each
 * image as a length-prefixed PNG. Saving takes each image's PNG from the list's encoded() and
 * writes the block atomically. Loading checks every field, scales any image not Side by Side, and
 * changes the list only after the whole file has parsed with nothing left over.
 */
#include "IconsFile.h"

#include "core/files/AtomicFile.h"
#include "core/repository/ItemIconList.h"

#include <QDataStream>
#include <QIODevice>

namespace {
const QByteArray kMagic = QByteArrayLiteral("HDLYICON");
constexpr quint32 kVersion = 1;
// A cap on the stored count, so that a damaged count cannot reserve a huge vector before any image
// is read.
constexpr quint32 kMaxImages = 1u << 20;
}

void SaveIconsFile(const QString &path, const ItemIconList &icons)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.writeRawData(kMagic.constData(), int(kMagic.size()));
    out << kVersion << quint32(icons.size());
    for (const QImage &image : icons) {
        const QByteArray png = icons.encoded(image);
        out << quint32(png.size());
        out.writeRawData(png.constData(), int(png.size()));
    }
    WriteFileAtomically(path, bytes);
}

bool LoadIconsFile(const QString &path, ItemIconList &icons)
{
    const QByteArray bytes = ReadWholeFile(path);
    QDataStream in(bytes);
    QByteArray magic(kMagic.size(), Qt::Uninitialized);
    // The magic is read raw, not streamed as a QByteArray, which would expect a length prefix
    // first.
    if (in.readRawData(magic.data(), int(magic.size())) != magic.size() || magic != kMagic)
        return false;
    quint32 version = 0, count = 0;
    in >> version >> count;
    if (in.status() != QDataStream::Ok || version != kVersion || count > kMaxImages)
        return false;
    QVector<QImage> images;
    images.reserve(qsizetype(count));
    for (quint32 i = 0; i < count; ++i) {
        quint32 length = 0;
        in >> length;
        // A length larger than the whole file cannot be valid; it is refused before the buffer is
        // allocated.
        if (in.status() != QDataStream::Ok || length > quint32(bytes.size()))
            return false;
        QByteArray png(qsizetype(length), Qt::Uninitialized);
        if (in.readRawData(png.data(), int(length)) != int(length))
            return false;
        QImage image;
        if (!image.loadFromData(png, "PNG"))
            return false;
        if (image.width() != ItemIconList::Side || image.height() != ItemIconList::Side)
            image = image.scaled(ItemIconList::Side, ItemIconList::Side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        images.append(image);
    }
    // Trailing bytes mean the file is damaged or foreign, so the list is left as it was.
    if (!in.atEnd())
        return false;
    icons.forgetEncoded();
    static_cast<QVector<QImage> &>(icons) = std::move(images);
    return true;
}
