#pragma once
#include "core/Prompts.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/SettingsStore.h"

#include <QString>

#include <functional>

class IDesktopLauncher;

// Where bug reports, comments and questions go: the maker's address unless the settings name another.
inline constexpr SettingKey<const char *> SupportAddressKey{Keys::General, "SupportAddress", "support@hoardly.example"};

QString SupportAddress(const SettingsStore &store);

// The link was clicked: a new mail to the address in the desktop's mail program. Without one (no program
// registered for "mailto:" or none starts) the person is asked "Can't open an email client, do you want to
// copy the email to the clipboard?" and on Yes copyText gets the address. translate: the chosen language.
void WriteToSupport(const QString &address, IDesktopLauncher *launcher, IPrompts &prompts,
                    const std::function<QString(const QString &)> &translate,
                    const std::function<void(const QString &)> &copyText);
