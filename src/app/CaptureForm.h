#pragma once
#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QRect>

#include <optional>

class QRubberBand;

// The screen-area picker: a frameless, stay-on-top window over the whole primary screen that shows a
// frozen picture of it, on which the user drags a rectangle with the left button. Esc cancels.
class CaptureForm final : public QDialog
{
    Q_OBJECT
public:
    // Runs the picker modally over screenPicture (the primary screen as grabbed). Returns the dragged
    // rectangle in the picture's coordinates, or nothing when cancelled.
    static std::optional<QRect> Execute(const QImage &screenPicture, QWidget *parent = nullptr);
    // The rectangle between two corners, whichever way it was dragged: left and top the smaller
    // coordinates, width and height the differences (a click without movement gives an empty one).
    static QRect normalisedRect(const QPoint &a, const QPoint &b);

    explicit CaptureForm(const QImage &screenPicture, QWidget *parent = nullptr);
    QRect dragRect() const { return normalisedRect(m_startPoint, m_endPoint); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPoint picturePoint(const QMouseEvent *event) const;

    QImage m_picture;
    QPoint m_startPoint;
    QPoint m_endPoint;
    bool m_dragging = false;
    QRubberBand *m_rubberBand = nullptr;
};
