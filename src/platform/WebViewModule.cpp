#include "WebViewModule.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QStringList>

QFunctionPointer WebViewModuleFunction(const char *name)
{
    static QLibrary *module = [] {
        const QString programFolder = QCoreApplication::applicationDirPath();
        const QStringList folders = {programFolder, programFolder + QStringLiteral("/" HOARDLY_MODULE_FROM_BIN),
                                     QStringLiteral(HOARDLY_MODULE_DIR)};
        for (const QString &folder : folders) {
            auto *library = new QLibrary(folder + QStringLiteral("/libhoardly_webview.so"));
            if (library->load())
                return library;
            delete library;
        }
        return static_cast<QLibrary *>(nullptr);
    }();
    return module ? module->resolve(name) : nullptr;
}
