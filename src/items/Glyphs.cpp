/*
 * Paints the program's icons with QPainter: each glyph is a function that draws into a square of
 * side s using coordinates scaled from s, and render calls it once per size to fill a QIcon with
 * pixmaps. Line widths scale with s but never drop below one pixel, and the clipboard's lines of
 * text are left out at the smallest size.
 */
#include "Glyphs.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <functional>

namespace {
using Drawing = std::function<void(QPainter &, qreal)>;

QIcon render(const Drawing &draw)
{
    QIcon icon;
    // One pixmap per common icon size, so that QIcon can pick a drawn size instead of scaling a
    // single one.
    for (int size : {16, 20, 24, 32, 48, 64, 128}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, so the fill gives the glyph a transparent
        // background.
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p, qreal(size));
        p.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

QLinearGradient vertical(qreal top, qreal bottom, const QColor &from, const QColor &to)
{
    // Start and end share x = 0, so the colour changes only from top to bottom, at any width.
    QLinearGradient g(0, top, 0, bottom);
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    return g;
}

void drawClipboard(QPainter &p, qreal s)
{
    // At 16 pixels this is 1, at 128 it is 4.
    const qreal line = qMax(1.0, s / 32);
    // The board.
    p.setPen(QPen(QColor(0x1d, 0x4f, 0x94), line));
    p.setBrush(vertical(s * 0.1, s, QColor(0x6f, 0xa8, 0xf0), QColor(0x25, 0x62, 0xb8)));
    p.drawRoundedRect(QRectF(s * 0.14, s * 0.12, s * 0.72, s * 0.84), s * 0.09, s * 0.09);
    // The sheet of paper with lines of text.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xfb, 0xfd, 0xff));
    const QRectF sheet(s * 0.24, s * 0.24, s * 0.52, s * 0.64);
    p.drawRoundedRect(sheet, s * 0.03, s * 0.03);
    p.setPen(QPen(QColor(0x8a, 0xa9, 0xcf), qMax(1.0, s / 20), Qt::SolidLine, Qt::RoundCap));
    // The lines of text are left out below 20 pixels; the fourth one ends short, 45 percent of the
    // sheet's width from its right edge.
    for (int i = 0; i < 4 && s >= 20; ++i) {
        const qreal y = sheet.top() + sheet.height() * (0.25 + 0.18 * i);
        const qreal right = sheet.right() - sheet.width() * (i == 3 ? 0.45 : 0.15);
        p.drawLine(QPointF(sheet.left() + sheet.width() * 0.15, y), QPointF(right, y));
    }
    // The clip.
    p.setPen(QPen(QColor(0x4b, 0x55, 0x63), line));
    p.setBrush(vertical(s * 0.04, s * 0.22, QColor(0xf2, 0xf4, 0xf7), QColor(0xa9, 0xb2, 0xbf)));
    p.drawRoundedRect(QRectF(s * 0.33, s * 0.04, s * 0.34, s * 0.17), s * 0.05, s * 0.05);
}

void drawStar(QPainter &p, qreal s)
{
    QPainterPath star;
    const QPointF centre(s / 2, s * 0.54);
    const qreal outer = s * 0.47;
    const qreal inner = outer * 0.45;
    for (int i = 0; i < 10; ++i) {
        // Ten points alternate between the outer and inner radius, 36 degrees apart, starting
        // straight up at minus 90 degrees, which gives five tips.
        const qreal angle = -M_PI / 2 + i * M_PI / 5;
        const qreal r = (i % 2) ? inner : outer;
        const QPointF pt(centre.x() + r * std::cos(angle), centre.y() + r * std::sin(angle));
        if (i == 0)
            star.moveTo(pt);
        else
            star.lineTo(pt);
    }
    star.closeSubpath();
    p.setPen(QPen(QColor(0xb7, 0x7b, 0x00), qMax(1.0, s / 24), Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
    p.setBrush(vertical(0, s, QColor(0xff, 0xe5, 0x70), QColor(0xf5, 0xa6, 0x00)));
    p.drawPath(star);
}

void drawLock(QPainter &p, qreal s)
{
    const qreal line = qMax(1.0, s / 16);
    p.setPen(QPen(QColor(0x5b, 0x66, 0x75), line * 1.6));
    p.setBrush(Qt::NoBrush);
    // Qt angles are in sixteenths of a degree: 0 to 180 * 16 draws the upper half of the ellipse,
    // the shackle's curve.
    p.drawArc(QRectF(s * 0.3, s * 0.1, s * 0.4, s * 0.5), 0, 180 * 16);
    // The straight legs run from the arc's ends at 0.35 down into the body, which begins at 0.44.
    p.drawLine(QPointF(s * 0.3, s * 0.35), QPointF(s * 0.3, s * 0.46));
    p.drawLine(QPointF(s * 0.7, s * 0.35), QPointF(s * 0.7, s * 0.46));
    p.setPen(QPen(QColor(0x9a, 0x6a, 0x00), qMax(1.0, s / 24)));
    p.setBrush(vertical(s * 0.44, s * 0.94, QColor(0xff, 0xd8, 0x5e), QColor(0xe0, 0x9a, 0x10)));
    p.drawRoundedRect(QRectF(s * 0.18, s * 0.44, s * 0.64, s * 0.5), s * 0.08, s * 0.08);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x6b, 0x4a, 0x00));
    // Keyhole: a round head with a narrow slot below it.
    p.drawEllipse(QPointF(s * 0.5, s * 0.64), s * 0.06, s * 0.06);
    p.drawRect(QRectF(s * 0.48, s * 0.66, s * 0.04, s * 0.14));
}

void drawBell(QPainter &p, qreal s)
{
    QPainterPath bell;
    // The outline runs from the lower left rim over the dome to the lower right; closing it draws
    // the rim as a straight line.
    bell.moveTo(s * 0.14, s * 0.76);
    bell.cubicTo(s * 0.26, s * 0.64, s * 0.24, s * 0.5, s * 0.26, s * 0.38);
    bell.cubicTo(s * 0.28, s * 0.2, s * 0.4, s * 0.13, s * 0.5, s * 0.13);
    bell.cubicTo(s * 0.6, s * 0.13, s * 0.72, s * 0.2, s * 0.74, s * 0.38);
    bell.cubicTo(s * 0.76, s * 0.5, s * 0.74, s * 0.64, s * 0.86, s * 0.76);
    bell.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x9a, 0x6a, 0x00));
    // The clapper and the knob are drawn before the body, whose outline then partly covers them.
    p.drawEllipse(QPointF(s * 0.5, s * 0.84), s * 0.09, s * 0.09);
    p.drawEllipse(QPointF(s * 0.5, s * 0.11), s * 0.05, s * 0.05);
    p.setPen(QPen(QColor(0x9a, 0x6a, 0x00), qMax(1.0, s / 24), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(vertical(s * 0.13, s * 0.76, QColor(0xff, 0xe0, 0x6a), QColor(0xee, 0xa5, 0x12)));
    p.drawPath(bell);
}
}

namespace Glyphs {
QIcon application()
{
    return render(drawClipboard);
}

QIcon favorite()
{
    return render(drawStar);
}

QIcon locked()
{
    return render(drawLock);
}

QIcon reminder()
{
    return render(drawBell);
}

QIcon filter()
{
    return render([](QPainter &p, qreal s) {
        QPainterPath funnel;
        // The funnel's cup narrows to a stem that ends lower on the right (0.88) than on the left
        // (0.78), giving its end a slant.
        funnel.moveTo(s * 0.1, s * 0.15);
        funnel.lineTo(s * 0.9, s * 0.15);
        funnel.lineTo(s * 0.58, s * 0.52);
        funnel.lineTo(s * 0.58, s * 0.88);
        funnel.lineTo(s * 0.42, s * 0.78);
        funnel.lineTo(s * 0.42, s * 0.52);
        funnel.closeSubpath();
        p.setPen(QPen(QColor(0x1d, 0x4f, 0x94), qMax(1.0, s / 24)));
        p.setBrush(QColor(0x4a, 0x86, 0xd8));
        p.drawPath(funnel);
    });
}
}
