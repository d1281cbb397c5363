#include "Application.h"
#include "ApplicationStyle.h"
#include "MainWindow.h"
#include "ReportingApplication.h"
#include "core/Version.h"
#include "platform/PlatformServices.h"
#include "platform/linux/HeapTuning.h"
#include "update/ProgramSwap.h"
#include "update/Updater.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

int main(int argc, char **argv)
{
    // Under the updater's name the program only swaps in the new version and starts it; no window.
    if (IsUpdaterName(QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).fileName())) {
        QCoreApplication updater(argc, argv);
        return RunUpdater(QCoreApplication::applicationDirPath() + QLatin1Char('/'), updater.arguments(),
                          UpdaterEnvironment::real());
    }
    TuneHeapForCapturedContents();
    // The preview's web engine refuses to start its sandbox as root; only then is it switched off.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Catches what event handlers let escape, and installs the crash handler.
    ReportingApplication qtApp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Hoardly"));
    QApplication::setApplicationVersion(QStringLiteral(HOARDLY_VERSION));
    // The window may hide in the notification area; the program ends when everything has shut down.
    QApplication::setQuitOnLastWindowClosed(false);
    ApplyApplicationStyle(qtApp);

    Application app(QCoreApplication::applicationFilePath(), CreatePlatformServices());
    switch (app.start()) {
    case Application::StartResult::AlreadyRunning:
        return 0;
    case Application::StartResult::FolderInUse:
        return 3;
    case Application::StartResult::DataFolderUnusable:
        return 4;
    case Application::StartResult::Running:
        break;
    }
    // Terminated while starting (a dialog of the start-up was open): shut down in order, show nothing.
    if (app.terminationRequested()) {
        app.shutdown();
        return 0;
    }
    QObject::connect(&app, &Application::shutDown, &qtApp, &QCoreApplication::quit, Qt::QueuedConnection);
    app.mainWindow()->show();
    return qtApp.exec();
}
