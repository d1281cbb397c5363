#include "Skin.h"
#include "fMain.h"

#include <QApplication>

#include <unistd.h>

int main(int argc, char **argv)
{
    // The preview's web engine refuses to start its sandbox as root; only then is it switched off.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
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
