// Renders the application icon's SVG into a square PNG of the given size, at build time:
//   hoardly_render_icon ICON.svg SIZE OUT.png
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char **argv)
{
    // The offscreen platform lets this run on a build machine without a display; it is set before
    // QGuiApplication is constructed, because the platform plugin is chosen then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool sizeOk = false;
    const int size = args.value(2).toInt(&sizeOk);
    // args.value(2) gives an empty string when there are too few arguments, so toInt fails. A size
    // of "48" passes, while "0" or "2000" prints the usage and exits with 1.
    if (args.size() != 4 || !sizeOk || size < 1 || size > 1024) {
        std::fputs("usage: hoardly_render_icon ICON.svg SIZE OUT.png\n", stderr);
        return 1;
    }
    QSvgRenderer renderer(args[1]);
    if (!renderer.isValid()) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(args[1]));
        return 2;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // The transparent fill keeps whatever the SVG does not paint clear in the PNG.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // With no target rectangle, render() scales the SVG's view box to the whole size x size image.
    renderer.render(&painter);
    painter.end();
    if (!image.save(args[3], "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(args[3]));
        return 2;
    }
    return 0;
}
