#pragma once
#include <QString>
#include <QStringList>
#include <QUrl>

class SettingsStore;

// The service sharing talks to, from the settings: the web host (login pages), the Graph API host and the
// registered application. Every address made from it is HTTPS.
struct FacebookService
{
    QString webHost;   // "host" or "host:port"
    QString graphHost; // likewise
    QString appId;
    QString appSecret;
};

FacebookService ReadFacebookService(const SettingsStore &store);

// The settings that are empty or unusable (a host must be a bare "host" or "host:port"), by their names
// in the settings file ("Facebook/WebHost"...). Empty when sharing can run.
QStringList MissingFacebookSettings(const FacebookService &service);

// The service's pages and endpoints. Values are percent-encoded; the token is inserted as it is (it is
// checked to hold only URL-safe characters when it is taken).
QUrl LoginDialogUrl(const FacebookService &service);
// The page the login dialog sends the browser to, with the token in the fragment.
QUrl LoginSuccessPage(const FacebookService &service);
QUrl TokenExchangeUrl(const FacebookService &service, const QString &shortLivedToken);
QUrl PhotoPostUrl(const FacebookService &service, const QString &token);
QUrl FeedPostUrl(const FacebookService &service, const QString &token);
