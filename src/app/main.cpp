#include "app/ApplicationStyle.h"
#include "app/MainWindow.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Hoardly"));
    QApplication::setApplicationVersion(QStringLiteral("1.7.1"));
    // The window may hide in the notification area; the program ends when the window has shut down.
    QApplication::setQuitOnLastWindowClosed(false);
    ApplyLiquidSkySkin(app);

    TfrmMain frmMain(QCoreApplication::applicationFilePath());
    if (frmMain.FormCreate() == TfrmMain::StartResult::AlreadyRunning)
        return 0;
    QObject::connect(&frmMain, &TfrmMain::shutDown, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    frmMain.show();
    return app.exec();
}
