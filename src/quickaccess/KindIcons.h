#pragma once
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QVector>

// The icons of the item kinds for one filling of a list: each kind's icon is made once, not once per entry.
// An index outside the item icon list, or an empty image there, gives an empty icon.
class KindIcons
{
public:
    explicit KindIcons(const QVector<QImage> &images) : m_images(images) {}

    const QIcon &icon(int contentType)
    {
        auto found = m_icons.find(contentType);
        if (found == m_icons.end()) {
            QIcon made;
            if (contentType >= 0 && contentType < m_images.size() && !m_images[contentType].isNull())
                made = QIcon(QPixmap::fromImage(m_images[contentType]));
            found = m_icons.insert(contentType, made);
        }
        return *found;
    }

private:
    const QVector<QImage> &m_images;
    QHash<int, QIcon> m_icons;
};
