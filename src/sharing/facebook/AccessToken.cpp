/*
 * Reads, stores and clears the access token, preferring the secret service over the settings
 * store, and keeps the token's expiration date in the settings file.
 */
#include "AccessToken.h"

#include "core/SharedState.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsKeys.h"

#include <QLocale>

namespace {
void dropFromStore(SharedState &state)
{
    state.store().removeKey(QLatin1String(Keys::AccessToken.section), QLatin1String(Keys::AccessToken.key));
}
}

QString ReadAccessToken(SharedState &state)
{
    const QString token = state.secrets.read(state.folders.working, Keys::AccessToken);
    // An empty answer from the secret service falls back to a token left in the settings store.
    return token.isEmpty() ? Read(state.store(), Keys::AccessToken) : token;
}

QString StoreAccessToken(SharedState &state, const QString &token, qint64 seconds)
{
    const QString trouble = state.secrets.write(state.folders.working, Keys::AccessToken, token);
    // The store's copy is removed even when the secret service reported trouble, so the saved
    // settings file holds no token.
    dropFromStore(state);
    // Negative seconds empty the date. For example, 86400 seconds gives tomorrow's date in the
    // system's short format.
    const QString expiration = seconds < 0
        ? QString()
        : QLocale::system().toString(state.now().addSecs(seconds).date(), QLocale::ShortFormat);
    Write(state.store(), Keys::AccessTokenExpiration, expiration);
    SaveSettings(state.folders.settings, state.store());
    return trouble;
}

void ClearAccessToken(SharedState &state)
{
    state.secrets.write(state.folders.working, Keys::AccessToken, QString());
    dropFromStore(state);
    SaveSettings(state.folders.settings, state.store());
}
