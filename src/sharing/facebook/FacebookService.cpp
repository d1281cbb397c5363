#include "FacebookService.h"

#include "core/settings/FacebookKeys.h"

namespace {
const QString kSuccessPath = QStringLiteral("/connect/login_success.html");

// A host as the settings may hold it: a name or address, optionally ":port", nothing else (no scheme,
// user, path, query or fragment that would send a request somewhere the setting does not say).
bool isBareHost(const QString &host)
{
    // Characters that would start a path, user info, query or fragment are refused before parsing.
    // Otherwise the URL parser would take them as parts other than the host.
    if (host.isEmpty() || host.contains(QLatin1Char('/')) || host.contains(QLatin1Char('@'))
        || host.contains(QLatin1Char('?')) || host.contains(QLatin1Char('#')) || host.contains(QLatin1Char('\\')))
        return false;
    for (const QChar c : host)
        if (c.isSpace() || c.unicode() < 0x20)
            return false;
    const QUrl url(QStringLiteral("https://") + host + QLatin1Char('/'), QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty();
}

QString encoded(const QString &value)
{
    // toPercentEncoding leaves only unreserved characters, so an app id or secret cannot add query
    // parameters.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QUrl endpoint(const QString &host, const QString &path, const QString &query)
{
    QUrl url(QStringLiteral("https://") + host + path);
    if (!query.isEmpty())
        url.setQuery(query, QUrl::StrictMode);
    return url;
}
}

FacebookService ReadFacebookService(const SettingsStore &store)
{
    // Surrounding whitespace is trimmed from each value, so a stray space in the file does not
    // make a host unusable.
    return {Read(store, Keys::FacebookWebHost).trimmed(), Read(store, Keys::FacebookGraphHost).trimmed(),
            Read(store, Keys::FacebookAppId).trimmed(), Read(store, Keys::FacebookAppSecret).trimmed()};
}

QStringList MissingFacebookSettings(const FacebookService &service)
{
    QStringList missing;
    const auto name = [](const SettingKey<const char *> &key) {
        return QLatin1String(key.section) + QLatin1Char('/') + QLatin1String(key.key);
    };
    if (!isBareHost(service.webHost))
        missing << name(Keys::FacebookWebHost);
    if (!isBareHost(service.graphHost))
        missing << name(Keys::FacebookGraphHost);
    if (service.appId.isEmpty())
        missing << name(Keys::FacebookAppId);
    if (service.appSecret.isEmpty())
        missing << name(Keys::FacebookAppSecret);
    return missing;
}

QUrl LoginSuccessPage(const FacebookService &service)
{
    return endpoint(service.webHost, kSuccessPath, QString());
}

QUrl LoginDialogUrl(const FacebookService &service)
{
    // The redirect URI is itself a full, encoded URL. It is percent-encoded again to travel as one
    // query value.
    return endpoint(service.webHost, QStringLiteral("/dialog/oauth/"),
                    QStringLiteral("client_id=") + encoded(service.appId) + QStringLiteral("&redirect_uri=")
                        + encoded(LoginSuccessPage(service).toString(QUrl::FullyEncoded))
                        + QStringLiteral("&response_type=token&scope=publish_actions"));
}

QUrl TokenExchangeUrl(const FacebookService &service, const QString &shortLivedToken)
{
    // The app secret travels in this query. The short-lived token is appended without encoding.
    return endpoint(service.graphHost, QStringLiteral("/oauth/access_token"),
                    QStringLiteral("client_id=") + encoded(service.appId) + QStringLiteral("&client_secret=")
                        + encoded(service.appSecret) + QStringLiteral("&grant_type=fb_exchange_token&fb_exchange_token=")
                        + shortLivedToken);
}

QUrl PhotoPostUrl(const FacebookService &service, const QString &token)
{
    return endpoint(service.graphHost, QStringLiteral("/me/photos"), QStringLiteral("access_token=") + token);
}

QUrl FeedPostUrl(const FacebookService &service, const QString &token)
{
    return endpoint(service.graphHost, QStringLiteral("/me/feed"), QStringLiteral("access_token=") + token);
}
