#include "core/repository/ItemIconList.h"

#include <QBuffer>
#include <QPixmap>

QByteArray ItemIconList::encodePng(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

const QIcon &ItemIconList::icon(int index) const
{
    static const QIcon none;
    if (index < 0 || index >= size() || at(index).isNull())
        return none;
    const QImage &image = at(index);
    auto found = m_icons.find(image.cacheKey());
    if (found == m_icons.end()) {
        // Images replaced since (a reload of the icons file) leave entries nobody asks for again.
        if (m_icons.size() > 2 * size())
            m_icons.clear();
        found = m_icons.insert(image.cacheKey(), QIcon(QPixmap::fromImage(image)));
    }
    return *found;
}
