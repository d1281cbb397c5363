/*
 * Decides whether a URL the login window reached is the configured success page and, if so, takes
 * the token and its lifetime from it. samePage gates everything; past it the answer is at least
 * NoToken. The query gives the service's error text, and the fragment, split by fragmentParameters
 * without decoding, gives the token and expires_in. IsUsableToken is the last check before
 * Kind::Token.
 */
#include "LoginRedirect.h"

#include <QUrlQuery>

namespace {
bool isHex(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

bool samePage(const QUrl &url, const QUrl &page)
{
    return url.scheme() == QLatin1String("https") && url.userInfo().isEmpty()
        && url.host().compare(page.host(), Qt::CaseInsensitive) == 0 && url.port(443) == page.port(443)
        && url.path(QUrl::FullyEncoded) == page.path(QUrl::FullyEncoded);
}

// The fragment's parameters, each value still percent-encoded as it came.
QList<QPair<QString, QString>> fragmentParameters(const QUrl &url)
{
    QList<QPair<QString, QString>> parameters;
    // Kept fully encoded so that an escaped "&" or "=" inside a value does not split it.
    const QString fragment = url.fragment(QUrl::FullyEncoded);
    for (const QString &part : fragment.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype equals = part.indexOf(QLatin1Char('='));
        if (equals < 0)
            parameters.append({part, QString()});
        else
            parameters.append({part.left(equals), part.mid(equals + 1)});
    }
    return parameters;
}

// The digits at the start of value, at most kMaxTokenSeconds; -1 when it starts with none.
qint64 leadingSeconds(const QString &value)
{
    qint64 seconds = -1;
    for (const QChar c : value) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        // max turns the starting -1 into 0 for the first digit, and the clamp at each step keeps a
        // long run of digits from overflowing: "3600s" gives 3600.
        seconds = std::min(kMaxTokenSeconds, std::max<qint64>(seconds, 0) * 10 + (c.unicode() - '0'));
    }
    return seconds;
}
}

bool IsUsableToken(const QString &token)
{
    if (token.isEmpty() || token.size() > 4096)
        return false;
    for (qsizetype i = 0; i < token.size(); ++i) {
        const QChar c = token[i];
        if (c == QLatin1Char('%')) {
            // A "%" needs two hex digits after it: in "ab%2" (size 4) i is 2 and i + 2 is 4, so it
            // is refused.
            if (i + 2 >= token.size() || !isHex(token[i + 1]) || !isHex(token[i + 2]))
                return false;
            i += 2;
            continue;
        }
        const bool safe = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') || c == QLatin1Char('.')
            || c == QLatin1Char('_') || c == QLatin1Char('~');
        if (!safe)
            return false;
    }
    return true;
}

LoginRedirect ParseLoginRedirect(const QUrl &url, const FacebookService &service)
{
    LoginRedirect redirect;
    if (!url.isValid() || !samePage(url, LoginSuccessPage(service)))
        return redirect;
    redirect.kind = LoginRedirect::Kind::NoToken;
    // A form value: "+" stands for a blank.
    const QString reason = QUrlQuery(url).queryItemValue(QStringLiteral("error_description"), QUrl::FullyEncoded);
    // Plus signs become %20 before decoding, so "user+denied" reads "user denied" while an encoded
    // %2B stays a plus.
    redirect.reason = QUrl::fromPercentEncoding(QString(reason).replace(QLatin1Char('+'), QStringLiteral("%20")).toUtf8());
    QStringList tokens;
    // The first expires_in with leading digits wins, its name matched in any case; every
    // access_token is collected so that a second one can be noticed.
    for (const auto &[name, value] : fragmentParameters(url)) {
        if (name == QLatin1String("access_token"))
            tokens << value;
        else if (name.compare(QLatin1String("expires_in"), Qt::CaseInsensitive) == 0 && redirect.seconds < 0)
            redirect.seconds = leadingSeconds(value);
    }
    // Two tokens in one answer: there is no telling which one is meant.
    if (tokens.size() != 1 || !IsUsableToken(tokens.first())) {
        // A NoToken answer never carries a lifetime.
        redirect.seconds = -1;
        return redirect;
    }
    redirect.kind = LoginRedirect::Kind::Token;
    redirect.token = tokens.first();
    return redirect;
}
