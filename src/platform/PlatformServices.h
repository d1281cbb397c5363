#pragma once
#include "platform/Clipboard.h"
#include "platform/DesktopLauncher.h"
#include "platform/DesktopNotifications.h"
#include "platform/FileChangeSource.h"
#include "platform/ForegroundWindow.h"
#include "platform/GlobalHotKey.h"
#include "platform/HttpClient.h"
#include "platform/KeySender.h"
#include "platform/SleepWatcher.h"
#include "platform/SecretStore.h"
#include "platform/Sound.h"
#include "platform/SourceInfo.h"
#include "platform/StartupEntry.h"
#include "platform/WindowStack.h"

#include <memory>

// The desktop services the program uses for its whole run. CreatePlatformServices() makes the set for the
// running desktop; tests fill one with fakes. windowStack and the quick-access services (hot key, key sender,
// window in front) may be null (a display that cannot be asked); so may fileChanges (files saved in the shell).
struct PlatformServices
{
    std::unique_ptr<IClipboard> clipboard;
    std::unique_ptr<ISourceInfo> sourceInfo;
    std::unique_ptr<ISound> sound;
    std::unique_ptr<IWindowStack> windowStack;
    std::unique_ptr<IGlobalHotKey> hotKey;
    std::unique_ptr<IKeySender> keySender;
    std::unique_ptr<IForegroundWindow> foregroundWindow;
    // Opens files and addresses with the desktop's applications; may be null in tests.
    std::unique_ptr<IDesktopLauncher> launcher;
    // Reminders: the desktop's notices and the wake-up from suspend (both may be null).
    std::unique_ptr<IDesktopNotifications> notifications;
    std::unique_ptr<ISleepWatcher> sleepWatcher;
    // The secret service and the log-in start entry; may be null in tests.
    std::unique_ptr<ISecretStore> secrets;
    std::unique_ptr<IStartupEntry> startupEntry;
    // Files written or moved into place anywhere the user works (the shell watcher's source).
    std::unique_ptr<IFileChangeSource> fileChanges;
    // Requests to the web site and the sharing services; may be null in tests.
    std::unique_ptr<IHttpClient> http;
};

// The one place that picks the platform's implementations (X11 today). Needs a QGuiApplication.
PlatformServices CreatePlatformServices();
