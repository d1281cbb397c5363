// Test helper: owns the CLIPBOARD with the formats given as arguments (MIME type, then its text, repeated)
// and serves them until another client takes the clipboard over. Prints "ready" once it owns it.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QClipboard *clipboard = QGuiApplication::clipboard();
    auto *data = new QMimeData;
    for (int i = 1; i + 1 < argc; i += 2)
        data->setData(QString::fromLocal8Bit(argv[i]), QByteArray(argv[i + 1]));
    clipboard->setMimeData(data, QClipboard::Clipboard);
    QObject::connect(clipboard, &QClipboard::changed, &app, [&app, clipboard](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard && !clipboard->ownsClipboard())
            app.quit();
    });
    std::puts("ready");
    std::fflush(stdout);
    return app.exec();
}
