#pragma once
#include "core/settings/SettingsKeys.h"
#include "core/settings/SettingsStore.h"

#include <QString>

// Where bug reports, comments and questions go: the maker's address unless the settings name another.
inline constexpr SettingKey<const char *> SupportAddressKey{Keys::General, "SupportAddress", "support@hoardly.example"};

inline QString SupportAddress(const SettingsStore &store)
{
    const QString address = Read(store, SupportAddressKey).trimmed();
    return address.isEmpty() ? QString::fromLatin1(SupportAddressKey.defaultValue) : address;
}
