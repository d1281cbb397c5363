// The embedded browser, built as a module of its own: the program loads it (and with it Qt WebEngine)
// the first time the user opens a page, so a run that never does so does not pay for the engine.
#include <QCoreApplication>
#include <QOpenGLContext>
#include <QQuickWindow>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

// Qt's own setter of the context that every OpenGL context of the program shares with.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);

namespace {
bool isWebPage(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// A page the user opened: it may run its scripts, but it cannot open windows or dialogs, and every
// link that is not a web page goes to the program, which decides whether the desktop opens it.
class GuardedPage final : public QWebEnginePage
{
    Q_OBJECT
public:
    using QWebEnginePage::QWebEnginePage;

signals:
    void externalLinkRequested(const QUrl &url);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override
    {
        if (isWebPage(url) || url.scheme() == QLatin1String("about") || url.scheme() == QLatin1String("data"))
            return true;
        // The engine would hand an unknown scheme to the desktop on its own.
        if (isMainFrame)
            emit externalLinkRequested(url);
        return false;
    }
    QWebEnginePage *createWindow(WebWindowType) override { return nullptr; }
    // A modal box would stop the whole program until it is answered.
    void javaScriptAlert(const QUrl &, const QString &) override {}
    bool javaScriptConfirm(const QUrl &, const QString &) override { return false; }
    bool javaScriptPrompt(const QUrl &, const QString &, const QString &, QString *) override { return false; }
    QStringList chooseFiles(FileSelectionMode, const QStringList &, const QStringList &) override { return {}; }
};

class PageView final : public QWebEngineView
{
    Q_OBJECT
public:
    explicit PageView(QWidget *parent) : QWebEngineView(parent)
    {
        // Off the record: no cookies, cache or history of the pages opened here reach the disk.
        auto *profile = new QWebEngineProfile(this);
        m_page = new GuardedPage(profile, this);
        setPage(m_page);
        connect(m_page, &GuardedPage::externalLinkRequested, this, &PageView::externalLinkRequested);
    }
    // The page goes before its profile.
    ~PageView() override { delete m_page; }

signals:
    void externalLinkRequested(const QUrl &url);

protected:
    QWebEngineView *createWindow(QWebEnginePage::WebWindowType) override { return nullptr; }

private:
    GuardedPage *m_page = nullptr;
};
}

// A browser view for a page the user opened: its context menu never opens, it never takes the focus,
// and it reads no local files. It has the property "url", the slot stop() and the signals
// loadFinished(bool) and externalLinkRequested(QUrl).
extern "C" Q_DECL_EXPORT QWidget *HoardlyCreateWebView(QWidget *parent)
{
    // Pages are drawn by the engine's own software compositor into an ordinary widget. Drawn through
    // OpenGL instead, the view is a texture that the main window would have to show through an OpenGL
    // surface: Qt then destroys and re-creates the main window's native window the first time a page is
    // shown, and the window vanishes and comes back. Software drawing also leaves WebGL out of a preview.
    // It applies to every Qt Quick window of the program; the browser is the only one it has.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // The engine reads the format of the context it would share with, drawing in software or not.
    // Asking Qt for it at start (AA_ShareOpenGLContexts) would load the OpenGL driver into every run.
    if (!QOpenGLContext::globalShareContext()) {
        auto *shared = new QOpenGLContext(QCoreApplication::instance());
        shared->create();
        qt_gl_set_global_share_context(shared);
    }
    auto *view = new PageView(parent);
    view->setContextMenuPolicy(Qt::NoContextMenu);
    QWebEngineSettings *settings = view->page()->settings();
    // A preview must never take the focus (nor activate the window) from the program the user works in.
    settings->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    view->setFocusPolicy(Qt::NoFocus);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    return view;
}

#include "WebViewModule.moc"
