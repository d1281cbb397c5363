#pragma once
#include "FacebookService.h"

#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>

class HttpTransfer;
class IHttpClient;
struct HttpResult;
struct ItemRecord;
struct SharedState;

// Posts an item to Facebook: a text, URL or e-mail item as a status message on the user's feed, a picture
// item as a photo. Without a token the login window opens first; the token comes only from its redirect to
// the configured success page, a short-lived one is exchanged for a long-lived one, and the token is kept
// in the secret service. A token the service rejects is forgotten and the login opens again (once: a token
// fresh from the login that is rejected too ends the share). Every request is HTTPS; every outcome is
// told in the status bar. One share at a time.
class FacebookShare final : public QObject
{
    Q_OBJECT
public:
    // The login window as the share uses it. open() shows the login page; its redirects come back through
    // loginRedirected(), its closing by the user through loginClosed().
    struct Login
    {
        std::function<void(const QUrl &loginPage)> open;
        std::function<void()> close;
    };

    // http may be null (nothing can be shared then).
    FacebookShare(SharedState &state, IHttpClient *http, Login login, QObject *parent = nullptr);
    ~FacebookShare() override;

    // Called after a successful post (the preview is shown anew).
    std::function<void()> posted;

    // "Share on Facebook" for the item with this ID.
    void share(int itemId);
    // A redirect in the login window. True when it was the success page: the login is over (the window
    // closes) and the page itself is not loaded.
    bool loginRedirected(const QUrl &url);
    // The user closed the login window before it was done.
    void loginClosed();

    bool busy() const { return m_itemId >= 0; }
    bool loggingIn() const { return m_loggingIn; }

signals:
    // The share has ended, however it went.
    void finished();

private:
    void startLogin();
    void exchange(const QString &shortLivedToken, qint64 seconds);
    void exchangedAnswer(const HttpResult &result);
    void keepToken(const QString &token, qint64 seconds);
    void post(const QString &token);
    void postAnswered(const HttpResult &result);
    void send(const QUrl &url, const QByteArray &contentType, const QByteArray &body,
              void (FacebookShare::*answered)(const HttpResult &));
    void end(const QString &statusText);
    QString translated(const char *text) const;

    SharedState &m_state;
    IHttpClient *m_http;
    Login m_login;
    FacebookService m_service;
    std::unique_ptr<HttpTransfer> m_transfer;
    int m_itemId = -1;         // the item being shared, -1 when none
    bool m_loggingIn = false;  // the login window is open for it
    bool m_freshToken = false; // the token in use came from this share's own login
    qint64 m_pendingSeconds = -1;
};
