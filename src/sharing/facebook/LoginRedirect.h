#pragma once
#include "FacebookService.h"

#include <QString>
#include <QUrl>

// An access token as a service hands it out: URL-safe characters only (letters, digits, "-", ".", "_",
// "~" and %XX escapes), at most 4096 of them. Anything else is no token, so a token can never change
// what the addresses it is put into say.
bool IsUsableToken(const QString &token);

// The longest lifetime a token may claim; a longer "expires_in" counts as this.
inline constexpr qint64 kMaxTokenSeconds = 10LL * 366 * 24 * 3600;

// What a navigation of the login window means to the login.
struct LoginRedirect
{
    enum class Kind
    {
        OtherPage,   // not the login-success page of the configured web host: the login goes on
        NoToken,     // the success page, but without a usable token (the user declined, or a damaged answer)
        Token,       // the success page with a token
    };
    Kind kind = Kind::OtherPage;
    QString token;
    // "expires_in" as the digits that follow it (up to kMaxTokenSeconds); -1 when the answer gives none.
    qint64 seconds = -1;
    // NoToken: the service's own reason ("error_description"), when it gave one.
    QString reason;
};

// Reads a redirect the login window was sent to. Only the configured web host's success page counts
// (HTTPS, same host and port, exact path, no user part); the token is the fragment's one "access_token"
// parameter, "expires_in" the fragment's parameter of that name.
LoginRedirect ParseLoginRedirect(const QUrl &url, const FacebookService &service);
