// Draws the seven built-in item kind icons (24 x 24 PNG) into the current folder.
// Run once when the artwork changes; the PNG files are committed:
//   g++ -std=c++20 -fPIC make_kind_icons.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/mk && /tmp/mk
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kScale = 8; // drawn at 192 x 192, then scaled down smoothly
constexpr int kSize = 24;

// P, R and Pen convert icon units to canvas pixels. Pen scales the width too and uses round caps
// and joins, so line ends stay soft after the downscale.
QPointF P(double x, double y) { return {x * kScale, y * kScale}; }
QRectF R(double x, double y, double w, double h) { return {x * kScale, y * kScale, w * kScale, h * kScale}; }
QPen Pen(const QColor &c, double w) { return QPen(c, w * kScale, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// A sheet of paper with a folded top-right corner.
void page(QPainter &p, const QColor &top, const QColor &bottom)
{
    // The corners sit on half units, so a 1-unit stroke centred on x.5 covers whole units and
    // lands on whole pixels at 24 x 24. The cut corner runs from (14.5, 1.5) to (19.5, 6.5).
    QPainterPath sheet;
    sheet.moveTo(P(4.5, 1.5));
    sheet.lineTo(P(14.5, 1.5));
    sheet.lineTo(P(19.5, 6.5));
    sheet.lineTo(P(19.5, 22.5));
    sheet.lineTo(P(4.5, 22.5));
    sheet.closeSubpath();
    // Both gradient ends have x 0, so the colour changes only vertically, from the sheet's top
    // edge to its bottom edge.
    QLinearGradient g(P(0, 1.5), P(0, 22.5));
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(Pen(QColor(0x70, 0x78, 0x84), 1));
    p.setBrush(g);
    p.drawPath(sheet);
    QPainterPath fold;
    fold.moveTo(P(14.5, 1.5));
    fold.lineTo(P(14.5, 6.5));
    fold.lineTo(P(19.5, 6.5));
    fold.closeSubpath();
    // The fold keeps the sheet's pen and is drawn after the sheet, so its flat grey covers the cut
    // corner.
    p.setBrush(QColor(0xd8, 0xdd, 0xe4));
    p.drawPath(fold);
}

// The lines are spaced 3 units apart starting at top, and only the last one stops short. With
// count 4 and top 9 they lie at y 9, 12, 15 and 18, and the one at 18 ends at x 13 instead of
// 16.5.
void textLines(QPainter &p, const QColor &c, int count, double top = 9)
{
    p.setPen(Pen(c, 1.2));
    for (int i = 0; i < count; ++i) {
        const double y = top + i * 3;
        const double right = (i == count - 1) ? 13 : 16.5;
        p.drawLine(P(7, y), P(right, y));
    }
}

void drawText(QPainter &p)
{
    page(p, Qt::white, QColor(0xee, 0xf1, 0xf5));
    textLines(p, QColor(0x5a, 0x64, 0x72), 4, 9);
    p.setPen(Pen(QColor(0x5a, 0x64, 0x72), 1.2));
    // A short line at y 6, above the four body lines.
    p.drawLine(P(7, 6), P(12, 6));
}

void drawFile(QPainter &p)
{
    page(p, QColor(0xfa, 0xfb, 0xfd), QColor(0xdf, 0xe5, 0xee));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3d, 0x7e, 0xd6));
    // The corner radii are scaled by hand because drawRoundedRect takes them in pixels, not icon
    // units.
    p.drawRoundedRect(R(7, 14, 10, 5), 1 * kScale, 1 * kScale);
    p.setPen(Pen(Qt::white, 1));
    p.drawLine(P(9, 16.5), P(15, 16.5));
}

void drawFolder(QPainter &p)
{
    // The back piece includes the tab, which slopes from (8.5, 3.5) to (10.5, 5.5). The front
    // panel drawn over it from y 8.5 down leaves only the tab and a strip of the back visible.
    QPainterPath back;
    back.moveTo(P(1.5, 5));
    back.quadTo(P(1.5, 3.5), P(3, 3.5));
    back.lineTo(P(8.5, 3.5));
    back.lineTo(P(10.5, 5.5));
    back.lineTo(P(21, 5.5));
    back.quadTo(P(22.5, 5.5), P(22.5, 7));
    back.lineTo(P(22.5, 19.5));
    back.quadTo(P(22.5, 20.5), P(21.5, 20.5));
    back.lineTo(P(2.5, 20.5));
    back.quadTo(P(1.5, 20.5), P(1.5, 19.5));
    back.closeSubpath();
    p.setPen(Pen(QColor(0xb0, 0x7d, 0x12), 1));
    p.setBrush(QColor(0xe9, 0xaf, 0x2f));
    p.drawPath(back);
    QLinearGradient g(P(0, 8.5), P(0, 20.5));
    g.setColorAt(0, QColor(0xff, 0xd8, 0x6b));
    g.setColorAt(1, QColor(0xf5, 0xbb, 0x3a));
    QPainterPath front;
    front.moveTo(P(1.5, 9.5));
    front.quadTo(P(1.5, 8.5), P(2.5, 8.5));
    front.lineTo(P(21.5, 8.5));
    front.quadTo(P(22.5, 8.5), P(22.5, 9.5));
    front.lineTo(P(22.5, 19.5));
    front.quadTo(P(22.5, 20.5), P(21.5, 20.5));
    front.lineTo(P(2.5, 20.5));
    front.quadTo(P(1.5, 20.5), P(1.5, 19.5));
    front.closeSubpath();
    p.setBrush(g);
    p.drawPath(front);
}

void drawImage(QPainter &p)
{
    p.setPen(Pen(QColor(0x5b, 0x66, 0x75), 1));
    p.setBrush(Qt::white);
    // The frame is drawn first. The sky is inset by 2 units and has no pen, so a white border
    // remains between the frame and the picture.
    p.drawRoundedRect(R(1.5, 3.5, 21, 17), 1.5 * kScale, 1.5 * kScale);
    QLinearGradient sky(P(0, 5), P(0, 19));
    sky.setColorAt(0, QColor(0x6c, 0xb4, 0xf2));
    sky.setColorAt(1, QColor(0xc9, 0xe6, 0xfd));
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawRect(R(3.5, 5.5, 17, 13));
    p.setBrush(QColor(0xff, 0xc9, 0x2e));
    // drawEllipse with a centre takes radii, so the sun is 4 units across, centred at (16.5, 9).
    p.drawEllipse(P(16.5, 9), 2 * kScale, 2 * kScale);
    QPainterPath hills;
    hills.moveTo(P(3.5, 18.5));
    hills.lineTo(P(9, 11));
    hills.lineTo(P(13, 15.5));
    hills.lineTo(P(15.5, 13));
    hills.lineTo(P(20.5, 18.5));
    hills.closeSubpath();
    p.setBrush(QColor(0x3f, 0x9b, 0x4f));
    p.drawPath(hills);
}

void drawLink(QPainter &p)
{
    // The gradient centre (10, 9) lies up and left of the globe's centre (12, 12), which gives a
    // highlight in the top-left.
    QRadialGradient g(P(10, 9), 12 * kScale);
    g.setColorAt(0, QColor(0x7f, 0xc3, 0xff));
    g.setColorAt(1, QColor(0x1f, 0x6f, 0xd1));
    p.setPen(Pen(QColor(0x17, 0x55, 0xa6), 1));
    p.setBrush(g);
    p.drawEllipse(P(12, 12), 10 * kScale, 10 * kScale);
    p.setBrush(Qt::NoBrush);
    p.setPen(Pen(QColor(255, 255, 255, 200), 1));
    // The narrow ellipse acts as a meridian. At y 7 the circle of radius 10 spans x 12 ± 8.66,
    // that is 3.34 to 20.66, so the latitude lines from 3.6 to 20.4 stay just inside its edge.
    p.drawEllipse(P(12, 12), 4.2 * kScale, 10 * kScale);
    p.drawLine(P(12, 2), P(12, 22));
    p.drawLine(P(2, 12), P(22, 12));
    p.drawLine(P(3.6, 7), P(20.4, 7));
    p.drawLine(P(3.6, 17), P(20.4, 17));
}

void drawHtml(QPainter &p)
{
    page(p, Qt::white, QColor(0xf2, 0xee, 0xe9));
    p.setPen(Pen(QColor(0xe3, 0x5d, 0x1c), 1.6));
    p.setBrush(Qt::NoBrush);
    // Two chevrons with a slanted stroke between them, drawn without a brush so the polylines stay
    // open.
    p.drawPolyline(QList<QPointF>{P(10, 10.5), P(7, 14), P(10, 17.5)});
    p.drawPolyline(QList<QPointF>{P(14, 10.5), P(17, 14), P(14, 17.5)});
    p.setPen(Pen(QColor(0x8a, 0x3a, 0x12), 1.2));
    p.drawLine(P(12.8, 9.5), P(11.2, 18.5));
}

void drawRichText(QPainter &p)
{
    page(p, Qt::white, QColor(0xee, 0xf1, 0xf5));
    // The font is requested by name; if it is missing, Qt substitutes another font. Its pixel size
    // of 11 units is 88 px on the canvas.
    QFont f(QStringLiteral("DejaVu Serif"));
    f.setBold(true);
    f.setPixelSize(11 * kScale);
    p.setFont(f);
    p.setPen(QColor(0xc0, 0x2b, 0x3b));
    p.drawText(R(5.5, 3, 10, 11), Qt::AlignCenter, QStringLiteral("A"));
    p.setPen(Pen(QColor(0x2f, 0x6f, 0xc6), 1.2));
    p.drawLine(P(7, 15.5), P(16.5, 15.5));
    p.setPen(Pen(QColor(0x5a, 0x64, 0x72), 1.2));
    p.drawLine(P(7, 18.5), P(14, 18.5));
}

void save(const char *name, void (*draw)(QPainter &))
{
    QImage big(kSize * kScale, kSize * kScale, QImage::Format_ARGB32_Premultiplied);
    big.fill(Qt::transparent);
    {
        // The painter lives in its own block, so it is destroyed and the painting finished before
        // the image is scaled.
        QPainter p(&big);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        draw(p);
    }
    // Smooth scaling from 192 to 24 px averages the 8x oversampling. The image is converted to
    // non-premultiplied ARGB32 before it is written as PNG.
    big.scaled(kSize, kSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32)
        .save(QString::fromLatin1(name), "PNG");
}
}

int main(int argc, char **argv)
{
    // The QGuiApplication is constructed before any drawing, because fonts and text rendering in
    // drawRichText need a GUI application.
    QGuiApplication app(argc, argv);
    // The number in each file name is the kind's index, 0 to 6. Each file is written to the
    // current folder and replaces any earlier one.
    save("kind0-text.png", drawText);
    save("kind1-file.png", drawFile);
    save("kind2-folder.png", drawFolder);
    save("kind3-image.png", drawImage);
    save("kind4-link.png", drawLink);
    save("kind5-html.png", drawHtml);
    save("kind6-richtext.png", drawRichText);
    return 0;
}
