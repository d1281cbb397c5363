/*
 * Decides which links leave the preview. hasScheme checks a URL against a fixed scheme list.
 * ExternalLink returns a mailto link with its file-attaching query pairs removed and leaves every
 * other openable link unchanged.
 */
#include "PreviewLinks.h"

#include <QStringList>

namespace {
bool hasScheme(const QUrl &url, const QStringList &schemes)
{
    // Invalid or relative URLs, such as a bare "example.com", carry no scheme and fail the test.
    return url.isValid() && !url.isRelative() && schemes.contains(url.scheme().toLower());
}

// The mail programs read either name, in any case.
bool attachesFile(const QString &key)
{
    const QString name = key.trimmed().toLower();
    return name == QLatin1String("attach") || name == QLatin1String("attachment");
}
}

bool IsOpenableLink(const QUrl &url)
{
    static const QStringList schemes = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("ftp"),
                                        QStringLiteral("mailto")};
    return hasScheme(url, schemes);
}

QUrl ExternalLink(const QUrl &url)
{
    if (!IsOpenableLink(url))
        return {};
    if (url.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) != 0 || !url.hasQuery())
        return url;
    // The query's pairs are kept exactly as written, only those that attach a file go.
    QStringList kept;
    // The query is split in its encoded form, so an encoded "&" inside a value does not split a
    // pair.
    const QStringList pairs = url.query(QUrl::FullyEncoded).split(QLatin1Char('&'));
    for (const QString &pair : pairs) {
        // Keys are decoded before the test, so "subject=Hi&Attach=x" keeps only "subject=Hi".
        const QString key = QUrl::fromPercentEncoding(pair.section(QLatin1Char('='), 0, 0).toUtf8());
        if (!attachesFile(key))
            kept << pair;
    }
    QUrl safe = url;
    // When every pair attached a file, the null string removes the query; the kept pairs are still
    // encoded, hence StrictMode.
    safe.setQuery(kept.isEmpty() ? QString() : kept.join(QLatin1Char('&')), QUrl::StrictMode);
    return safe;
}

bool IsViewablePage(const QUrl &url)
{
    static const QStringList schemes = {QStringLiteral("http"), QStringLiteral("https")};
    // "http:page" has the scheme but no host, so it is rejected.
    return hasScheme(url, schemes) && !url.host().isEmpty();
}
