#include "FacebookSharing.h"

#include "FacebookLoginWindow.h"
#include "core/SharedState.h"
#include "core/settings/Translation.h"
#include "platform/HttpClient.h"
#include "sharing/facebook/FacebookShare.h"

// Joins the share logic in FacebookShare to a login window. The share asks for a login page
// through login.open and ends the login through login.close. This class makes the window on first
// use, passes server redirects back to the share, and closes the window from the event loop.
FacebookSharing::FacebookSharing(SharedState &state, IHttpClient *http, QWidget *owner)
    : QObject(owner), m_state(state), m_http(http), m_owner(owner)
{
    FacebookShare::Login login;
    login.open = [this](const QUrl &page) { openLogin(page); };
    login.close = [this] { closeLogin(); };
    m_share = std::make_unique<FacebookShare>(state, http, login);
    // Goes through a lambda so that posted can be set after construction.
    m_share->posted = [this] {
        if (posted)
            posted();
    };
}

FacebookSharing::~FacebookSharing()
{
    // finish, not close, so closedByUser does not reach the share that is being destroyed.
    if (m_window)
        m_window->finish();
}

QString FacebookSharing::unavailableReason() const
{
    // Checked before the settings: without a client or a TLS library, the settings do not matter.
    if (!m_http || m_http->tlsLibrary().isEmpty())
        return Translate(m_state, QStringLiteral("Secure connections are not available"));
    if (!m_state.settings)
        return QString();
    const QStringList missing = MissingFacebookSettings(ReadFacebookService(m_state.store()));
    if (missing.isEmpty())
        return QString();
    return Translate(m_state, QStringLiteral("Sharing on Facebook needs these settings")) + QStringLiteral(": ")
        + missing.join(QStringLiteral(", "));
}

void FacebookSharing::share(int itemId)
{
    m_share->share(itemId);
}

void FacebookSharing::openLogin(const QUrl &page)
{
    if (!m_window) {
        m_window = FacebookLoginWindow::create([this](const QUrl &url) { return m_share->loginRedirected(url); }, m_owner);
        if (!m_window) {
            // The share is told the login is over before the status line explains why.
            m_share->loginClosed();
            m_state.prompts->setStatusText(Translate(m_state, QStringLiteral("The embedded browser cannot be loaded")));
            return;
        }
        // Connected only once, when the window is created; a later login reuses the same window.
        connect(m_window, &FacebookLoginWindow::closedByUser, m_share.get(), &FacebookShare::loginClosed);
    }
    m_window->open(page);
}

// The redirect that ends the login is still being handled inside the browser: the window goes afterwards.
void FacebookSharing::closeLogin()
{
    // Qt drops pending queued calls when the receiver is deleted, so a window closed in the
    // meantime is not touched.
    if (FacebookLoginWindow *window = m_window)
        QMetaObject::invokeMethod(window, &FacebookLoginWindow::finish, Qt::QueuedConnection);
}
