#pragma once
#include <QFunctionPointer>

// The embedded browser is a module of its own ("libhoardly_webview.so"), loaded the first time a page is
// shown: linking Qt WebEngine into the program would cost every run its memory. The module lies beside
// the program, in an installed copy's private folder under the prefix, or in the build folder.
// Returns the module's function of that name, or null when the module cannot be loaded.
QFunctionPointer WebViewModuleFunction(const char *name);
