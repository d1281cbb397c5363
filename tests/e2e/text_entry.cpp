// Test helper: a window with one line edit, the program a paste goes to. Prints "ready" once shown, then
// the whole text after every change, one line each ("text: ..."), so the test sees what arrived.
#include <QApplication>
#include <QLineEdit>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLineEdit edit;
    edit.setWindowTitle(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("Paste target"));
    edit.resize(400, 40);
    QObject::connect(&edit, &QLineEdit::textChanged, [](const QString &text) {
        std::printf("text: %s\n", text.toUtf8().constData());
        std::fflush(stdout);
    });
    edit.show();
    std::puts("ready");
    std::fflush(stdout);
    return app.exec();
}
