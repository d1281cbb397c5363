#pragma once
#include <QByteArray>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QVector>

// The item icon list: 24 x 24 images whose index is an item's ContentType. It behaves as a vector of
// images and also keeps the length of the item views' icon-entry list (entry i shows image i), which
// grows together with it, plus a cache of each image's encoded form so that saving a long list stays cheap.
class ItemIconList : public QVector<QImage>
{
public:
    static constexpr int Side = 24;

    using QVector<QImage>::QVector;
    using QVector<QImage>::operator=;

    // Entries the item views know of (the image combo's entry list). AddItemIcon brings it up to size().
    int entryCount = 0;

    // PNG bytes of an image, encoded once per image content (keyed by QImage::cacheKey()).
    QByteArray encoded(const QImage &image) const
    {
        const qint64 key = image.cacheKey();
        auto it = m_encoded.constFind(key);
        if (it != m_encoded.constEnd())
            return it.value();
        QByteArray bytes = encodePng(image);
        m_encoded.insert(key, bytes);
        return bytes;
    }
    void forgetEncoded() const { m_encoded.clear(); }

    // The icon of entry index for the views, made once per image content: a fresh QIcon per use would
    // get a new pixmap-cache key each time, and Qt's pixmap cache would keep every one of them (a few KB
    // per captured item). An index outside the list, or an empty image, gives an empty icon.
    const QIcon &icon(int index) const;

private:
    static QByteArray encodePng(const QImage &image);
    mutable QHash<qint64, QByteArray> m_encoded;
    mutable QHash<qint64, QIcon> m_icons; // by QImage::cacheKey()
};
