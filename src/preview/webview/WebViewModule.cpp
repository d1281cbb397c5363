// The embedded browser, built as a module of its own: the program loads it (and with it Qt WebEngine)
// the first time the user opens a page, so a run that never does so does not pay for the engine.
#include <QCoreApplication>
#include <QOpenGLContext>
#include <QQuickWindow>
#include <QWebEngineCertificateError>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#ifdef HOARDLY_TEST_SEAMS
#include <QSslCertificate>
#include <QSslConfiguration>
#endif

#include <functional>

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

#ifdef HOARDLY_TEST_SEAMS
// Test builds only: a certificate that the engine refused for its unknown authority is accepted when it
// verifies (chain and host name) against the authority in the file HOARDLY_TEST_CA_FILE names. Without the
// variable nothing changes: every other certificate error stays refused.
bool trustedByTestAuthority(const QWebEngineCertificateError &error)
{
    const QString caFile = qEnvironmentVariable("HOARDLY_TEST_CA_FILE");
    if (caFile.isEmpty() || error.type() != QWebEngineCertificateError::CertificateAuthorityInvalid)
        return false;
    const QList<QSslCertificate> authorities = QSslCertificate::fromPath(caFile, QSsl::Pem, QSslCertificate::PatternSyntax::FixedString);
    if (authorities.isEmpty())
        return false;
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setCaCertificates(authorities);
    QSslConfiguration::setDefaultConfiguration(configuration);
    QList<QSslCertificate> chain = error.certificateChain();
    // The authority itself is looked up, never taken from what the server sent.
    chain.removeIf([&](const QSslCertificate &c) { return authorities.contains(c); });
    return !chain.isEmpty() && QSslCertificate::verify(chain, error.url().host()).isEmpty();
}
#endif

// The page of the login window: HTTPS only, no windows or dialogs, and every server redirect of the main
// frame is offered to the program first; one it takes (the login's end) is not followed.
class LoginPage final : public QWebEnginePage
{
    Q_OBJECT
public:
    LoginPage(QWebEngineProfile *profile, std::function<bool(const QUrl &)> takeRedirect, QObject *parent)
        : QWebEnginePage(profile, parent), m_takeRedirect(std::move(takeRedirect))
    {
        connect(this, &QWebEnginePage::certificateError, this, [](const QWebEngineCertificateError &error) {
#ifdef HOARDLY_TEST_SEAMS
            if (trustedByTestAuthority(error)) {
                auto accepted = error;
                accepted.acceptCertificate();
            }
#else
            Q_UNUSED(error);
#endif
        });
    }

signals:
    void insecurePageRefused(const QUrl &url);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        if (url.scheme() != QLatin1String("https")) {
            if (isMainFrame)
                emit insecurePageRefused(url);
            return false;
        }
        if (isMainFrame && type == NavigationTypeRedirect && m_takeRedirect && m_takeRedirect(url))
            return false;
        return true;
    }
    QWebEnginePage *createWindow(WebWindowType) override { return nullptr; }
    void javaScriptAlert(const QUrl &, const QString &) override {}
    bool javaScriptConfirm(const QUrl &, const QString &) override { return false; }
    bool javaScriptPrompt(const QUrl &, const QString &, const QString &, QString *) override { return false; }
    QStringList chooseFiles(FileSelectionMode, const QStringList &, const QStringList &) override { return {}; }

private:
    std::function<bool(const QUrl &)> m_takeRedirect;
};

class LoginView final : public QWebEngineView
{
    Q_OBJECT
public:
    LoginView(std::function<bool(const QUrl &)> takeRedirect, QWidget *parent) : QWebEngineView(parent)
    {
        // Off the record: the sign-in's cookies end with the window.
        auto *profile = new QWebEngineProfile(this);
        m_page = new LoginPage(profile, std::move(takeRedirect), this);
        setPage(m_page);
        connect(m_page, &LoginPage::insecurePageRefused, this, &LoginView::insecurePageRefused);
    }
    ~LoginView() override { delete m_page; }

signals:
    void insecurePageRefused(const QUrl &url);

protected:
    QWebEngineView *createWindow(QWebEnginePage::WebWindowType) override { return nullptr; }

private:
    LoginPage *m_page = nullptr;
};

// The engine draws in software into an ordinary widget (see HoardlyCreateWebView).
void prepareEngine()
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    if (!QOpenGLContext::globalShareContext()) {
        auto *shared = new QOpenGLContext(QCoreApplication::instance());
        shared->create();
        qt_gl_set_global_share_context(shared);
    }
}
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
    // The engine reads the format of the context it would share with, drawing in software or not.
    // Asking Qt for it at start (AA_ShareOpenGLContexts) would load the OpenGL driver into every run.
    prepareEngine();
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

// The browser of the Facebook login window: HTTPS pages only (others come out as
// insecurePageRefused(QUrl)), no windows, dialogs or context menu, nothing kept on disk. takeRedirect sees
// every server redirect of the main frame; when it returns true the redirect is not followed. It has the
// property "url" and the signals urlChanged(QUrl), loadFinished(bool) and insecurePageRefused(QUrl).
extern "C" Q_DECL_EXPORT QWidget *HoardlyCreateLoginView(QWidget *parent, const std::function<bool(const QUrl &)> *takeRedirect)
{
    prepareEngine();
    auto *view = new LoginView(takeRedirect ? *takeRedirect : std::function<bool(const QUrl &)>(), parent);
    view->setContextMenuPolicy(Qt::NoContextMenu);
    QWebEngineSettings *settings = view->page()->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    return view;
}

#include "WebViewModule.moc"
