#pragma once
#include "core/settings/SettingsKeys.h"

// The Facebook service the program shares with: its hosts and the application registered with it. All
// empty by default (sharing is then off); a user or a test points them at any service that speaks the
// same paths. The user's access token ("AccessToken") lives in the secret service, not here.
namespace Keys {
inline constexpr const char *FacebookSection = "Facebook";
// "host" or "host:port" of the login pages and of the Graph API; always reached over HTTPS.
inline constexpr SettingKey<const char *> FacebookWebHost{FacebookSection, "WebHost", ""};
inline constexpr SettingKey<const char *> FacebookGraphHost{FacebookSection, "GraphHost", ""};
inline constexpr SettingKey<const char *> FacebookAppId{FacebookSection, "AppId", ""};
inline constexpr SettingKey<const char *> FacebookAppSecret{FacebookSection, "AppSecret", ""};
} // namespace Keys
