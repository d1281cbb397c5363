#include "core/repository/ItemIconList.h"

#include <QBuffer>

QByteArray ItemIconList::encodePng(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
