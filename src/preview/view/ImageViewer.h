#pragma once
#include <QImage>
#include <QWidget>

// A picture scaled to fit the viewer with its aspect kept, never enlarged beyond its own size, centred.
class ImageViewer final : public QWidget
{
    Q_OBJECT
public:
    explicit ImageViewer(QWidget *parent = nullptr);

    // Loads the picture (turned as its EXIF data says); false when it cannot be read.
    bool loadFile(const QString &path);
    void clear();
    const QImage &image() const { return m_image; }
    // Where the picture is drawn in the viewer now.
    QRect pictureRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
};
