#pragma once
#include <QColor>
#include <QImage>
#include <QPainter>

// Small pictures that differ from each other in their pixels.
inline QImage TestPicture(int seed, int width = 64, int height = 48)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((seed * 37) % 360, 200, 220));
    QPainter p(&image);
    p.fillRect(seed % width, 0, 5, height, Qt::black);
    p.fillRect(0, (seed / width) % height, width, 3, Qt::white);
    return image;
}
