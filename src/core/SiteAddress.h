#pragma once
#include "core/settings/SettingsKeys.h"

#include <QString>
#include <QUrl>

// The product web site: version text, program updates, the language list and language files all lie
// below one base address, a setting so that tests (and mirrors) can point it elsewhere.
inline constexpr SettingKey<const char *> SiteAddressKey{Keys::General, "SiteAddress", "https://hoardly.example/"};

// The base address, always ending in "/". Empty when the setting is not an https address with a host
// (the program fetches nothing over plain http); an empty setting means the default.
QUrl SiteBase(const SettingsStore &store);

// relativePath below the base ("version.txt", "translations/translations.txt"); empty when the base is.
QUrl SiteUrl(const SettingsStore &store, const QString &relativePath);
