/*
 * Turns the site setting into a checked https base address and builds addresses below it by
 * appending text.
 */
#include "SiteAddress.h"

QUrl SiteBase(const SettingsStore &store)
{
    QString text = Read(store, SiteAddressKey).trimmed();
    if (text.isEmpty())
        text = QString::fromLatin1(SiteAddressKey.defaultValue);
    // The slash makes appended paths land below the last folder of the address rather than replace
    // it.
    if (!text.endsWith(QLatin1Char('/')))
        text += QLatin1Char('/');
    const QUrl base(text, QUrl::StrictMode);
    if (!base.isValid() || base.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 ||
        base.host().isEmpty() || base.hasQuery() || base.hasFragment() || !base.userInfo().isEmpty())
        return QUrl();
    return base;
}

QUrl SiteUrl(const SettingsStore &store, const QString &relativePath)
{
    const QUrl base = SiteBase(store);
    if (base.isEmpty())
        return QUrl();
    return QUrl(base.toString() + relativePath);
}
