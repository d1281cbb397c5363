#pragma once
#include <QString>

struct SharedState;

// The user's Facebook access token. It lives in the secret service (or, without one, in memory for this
// run); a token still in the settings store (a file from before, no service to take it) is used until a
// new one replaces it. Its expiration date stays in the settings file ("AccessTokenExpiration", the
// system's short date format), for the settings dialog.
QString ReadAccessToken(SharedState &state);
// Stores the token and the date seconds from now (-1: unknown, the date is emptied) and saves the settings
// file. Returns the secret service's trouble (the token is then kept for this run only), else empty.
// Throws IoError when the settings file cannot be written.
QString StoreAccessToken(SharedState &state, const QString &token, qint64 seconds);
// Forgets the token everywhere and saves the settings file. Throws IoError likewise.
void ClearAccessToken(SharedState &state);
