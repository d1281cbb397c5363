// The embedded browser, built as a module of its own: the program loads it (and with it Qt WebEngine)
// the first time a page is previewed, so a run that never shows one does not pay for the engine.
#include <QCoreApplication>
#include <QOpenGLContext>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

// Qt's own setter of the context that every OpenGL context of the program shares with.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);

namespace {
// Every new window a page asks for is refused.
class NoWindowsView final : public QWebEngineView
{
public:
    using QWebEngineView::QWebEngineView;

protected:
    QWebEngineView *createWindow(QWebEnginePage::WebWindowType) override { return nullptr; }
};
}

// A browser view: its context menu never opens, and a local page may fetch remote resources (the
// pictures of a copied web page) but not read other local files. It has the property "url", the slot
// stop() and the signal loadFinished(bool).
extern "C" Q_DECL_EXPORT QWidget *HoardlyCreateWebView(QWidget *parent)
{
    // The engine draws through a context shared with the program's own. Asking Qt for that at start
    // (AA_ShareOpenGLContexts) would load the OpenGL driver into every run, ~60 MB, so the shared context
    // is made here, the first time a page is shown.
    if (!QOpenGLContext::globalShareContext()) {
        auto *shared = new QOpenGLContext(QCoreApplication::instance());
        shared->create();
        qt_gl_set_global_share_context(shared);
    }
    auto *view = new NoWindowsView(parent);
    view->setContextMenuPolicy(Qt::NoContextMenu);
    QWebEngineSettings *settings = view->settings();
    // A preview must never take the focus (nor activate the window) from the program the user works in.
    settings->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    view->setFocusPolicy(Qt::NoFocus);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    return view;
}
