/*
 * Holds one decoded picture and draws it into pictureRect. The rectangle is recomputed at each
 * paint, so resizing refits the picture.
 */
#include "ImageViewer.h"

#include <QImageReader>
#include <QPainter>

ImageViewer::ImageViewer(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

bool ImageViewer::loadFile(const QString &path)
{
    QImageReader reader(path);
    // This turns the picture upright as its EXIF orientation says.
    reader.setAutoTransform(true);
    m_image = reader.read();
    update();
    return !m_image.isNull();
}

void ImageViewer::clear()
{
    m_image = QImage();
    update();
}

QRect ImageViewer::pictureRect() const
{
    if (m_image.isNull())
        return {};
    QSize size = m_image.size();
    // Only pictures larger than the widget shrink: 4000×3000 in 800×800 becomes 800×600 at (0,
    // 100).
    if (size.width() > width() || size.height() > height())
        size.scale(this->size(), Qt::KeepAspectRatio);
    // A smaller picture keeps its size and is centred.
    return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void ImageViewer::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(pictureRect(), m_image);
}
