/*
 * Loads the browser module once, on the first call. It tries the program's folder, then a folder
 * relative to it, then a configured folder, in that order. Named functions are resolved from the
 * first library that loads.
 */
#include "WebViewModule.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QStringList>

// Builds without the browser module (the fuzz targets) name no folder for it.
#ifndef HOARDLY_MODULE_DIR
#define HOARDLY_MODULE_DIR ""
#endif
#ifndef HOARDLY_MODULE_FROM_BIN
#define HOARDLY_MODULE_FROM_BIN ""
#endif

QFunctionPointer WebViewModuleFunction(const char *name)
{
    // The static initialiser runs once. A failed search is kept as null, so later calls do not
    // search again, and a loaded library is never deleted.
    static QLibrary *module = [] {
        const QString programFolder = QCoreApplication::applicationDirPath();
        const QStringList folders = {programFolder, programFolder + QStringLiteral("/" HOARDLY_MODULE_FROM_BIN),
                                     QStringLiteral(HOARDLY_MODULE_DIR)};
        for (const QString &folder : folders) {
            if (folder.isEmpty())
                continue;
            auto *library = new QLibrary(folder + QStringLiteral("/libhoardly_webview.so"));
            if (library->load())
                return library;
            delete library;
        }
        return static_cast<QLibrary *>(nullptr);
    }();
    return module ? module->resolve(name) : nullptr;
}
