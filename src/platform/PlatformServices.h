#pragma once
#include "platform/Clipboard.h"
#include "platform/Sound.h"
#include "platform/SourceInfo.h"
#include "platform/WindowStack.h"

#include <memory>

// The desktop services the program uses for its whole run. CreatePlatformServices() makes the set for the
// running desktop; tests fill one with fakes. Only windowStack may be null (a display that cannot be asked).
struct PlatformServices
{
    std::unique_ptr<IClipboard> clipboard;
    std::unique_ptr<ISourceInfo> sourceInfo;
    std::unique_ptr<ISound> sound;
    std::unique_ptr<IWindowStack> windowStack;
};

// The one place that picks the platform's implementations (X11 today). Needs a QGuiApplication.
PlatformServices CreatePlatformServices();
