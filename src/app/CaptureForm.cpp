/*
 * Lets the person drag out a rectangle on a frozen picture of the screen. Execute shows a modal,
 * frameless, full-screen form that paints the picture and follows a left-button drag, keeping the
 * drag's ends in picture coordinates and showing a rubber band in widget coordinates. Releasing
 * the button accepts the form, and Execute then returns the dragged rectangle, or nothing when the
 * form ended otherwise.
 */
#include "CaptureForm.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QScreen>

CaptureForm::CaptureForm(const QImage &screenPicture, QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_picture(screenPicture)
{
    setObjectName(QStringLiteral("captureForm"));
    setWindowTitle(QStringLiteral("Hoardly screen capture"));
    setModal(true);
    setCursor(Qt::CrossCursor);
    // The frozen picture covers every pixel: nothing is erased before it is painted, so nothing flickers.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    m_rubberBand = new QRubberBand(QRubberBand::Rectangle, this);
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a primary screen, the form takes the picture's size at the origin.
    setGeometry(screen ? screen->geometry() : QRect(QPoint(0, 0), m_picture.size()));
}

std::optional<QRect> CaptureForm::Execute(const QImage &screenPicture, QWidget *parent)
{
    CaptureForm form(screenPicture, parent);
    form.setWindowState(Qt::WindowFullScreen);
    // Any result but Accepted, such as Escape, which QDialog treats as a rejection, gives nullopt.
    if (form.exec() != QDialog::Accepted)
        return std::nullopt;
    return form.dragRect();
}

QRect CaptureForm::normalisedRect(const QPoint &a, const QPoint &b)
{
    const int left = qMin(a.x(), b.x()), top = qMin(a.y(), b.y());
    // The corners may come in any order: (30,40) and (10,5) give left 10, top 5, width 20 and
    // height 35.
    return QRect(left, top, qMax(a.x(), b.x()) - left, qMax(a.y(), b.y()) - top);
}

// The form lies over the primary screen: a point on the screen is the same point of the picture.
QPoint CaptureForm::picturePoint(const QMouseEvent *event) const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
    // The global position is a screen position; subtracting the screen's top-left turns it into a
    // picture point, so for a screen at (1920,0) a click at (2000,50) gives (80,50).
    return event->globalPosition().toPoint() - origin;
}

void CaptureForm::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // Only the damaged rectangle is drawn, from the same rectangle of the picture, because the
    // form's own coordinates match the picture's.
    painter.drawImage(event->rect(), m_picture, event->rect());
}

void CaptureForm::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_startPoint = m_endPoint = picturePoint(event);
    m_dragging = true;
    // The band starts empty at the press point, mapped into the form.
    m_rubberBand->setGeometry(QRect(mapFromGlobal(event->globalPosition().toPoint()), QSize()));
    m_rubberBand->show();
}

void CaptureForm::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    m_endPoint = picturePoint(event);
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
    // The picture rectangle is moved back to screen coordinates by the origin and then mapped into
    // the form, where the band lives.
    m_rubberBand->setGeometry(QRect(mapFromGlobal(dragRect().topLeft() + origin), dragRect().size()));
}

void CaptureForm::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragging || event->button() != Qt::LeftButton)
        return;
    m_rubberBand->hide();
    m_endPoint = picturePoint(event);
    m_dragging = false;
    // Accepting ends the exec in Execute with Accepted, and only while the form is still shown and
    // has no result yet.
    if (result() == 0 && isVisible())
        accept();
}
