/*
 * Assembles the whole set of desktop services. The X11, freedesktop, logind, XDG and curl
 * implementations are built directly here. The window stack, hot key, key sender, foreground
 * window, secret store, startup entry and file change source come from their Create functions, and
 * some of those may yield null.
 */
#include "platform/PlatformServices.h"

#include "platform/MediaSound.h"
#include "platform/linux/CurlHttpClient.h"
#include "platform/x11/FreedesktopNotifications.h"
#include "platform/x11/LogindSleepWatcher.h"
#include "platform/x11/X11Clipboard.h"
#include "platform/x11/X11SourceInfo.h"
#include "platform/x11/XdgDesktopLauncher.h"

PlatformServices CreatePlatformServices()
{
    PlatformServices services;
    services.clipboard = std::make_unique<X11Clipboard>();
    services.sourceInfo = std::make_unique<X11SourceInfo>();
    services.sound = std::make_unique<MediaSound>();
    services.windowStack = CreateWindowStack();
    services.hotKey = CreateGlobalHotKey();
    services.keySender = CreateKeySender();
    services.foregroundWindow = CreateForegroundWindow();
    services.launcher = std::make_unique<XdgDesktopLauncher>();
    services.notifications = std::make_unique<FreedesktopNotifications>();
    services.sleepWatcher = std::make_unique<LogindSleepWatcher>();
    services.secrets = CreateSecretStore();
    services.startupEntry = CreateStartupEntry();
    services.fileChanges = CreateFileChangeSource();
    // The HTTP client is given any extra certificate authority file that the environment names.
    services.http = std::make_unique<CurlHttpClient>(CurlHttpClient::extraCaFileFromEnvironment());
    return services;
}
