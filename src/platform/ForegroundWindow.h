#pragma once
#include <QtGlobal>

#include <memory>

// The window that has the focus, remembered before a popup of ours opens and given the focus back after.
class IForegroundWindow
{
public:
    virtual ~IForegroundWindow() = default;
    // A native id of the active window (or of the focus window without a window manager); 0 when none.
    virtual quintptr current() = 0;
    // Makes window the active one again and waits briefly until it is; false when it did not become active
    // (gone meanwhile, or refused). 0 does nothing and gives false.
    virtual bool restore(quintptr window) = 0;
};

// The implementation for the running display; null when the platform has none (e.g. offscreen).
std::unique_ptr<IForegroundWindow> CreateForegroundWindow();
