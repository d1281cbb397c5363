#pragma once
#include "platform/ForegroundWindow.h"

#include <xcb/xcb.h>

// The active window as the window manager announces it (_NET_ACTIVE_WINDOW); without a window manager,
// the input-focus window. Restoring asks the window manager to activate the window (a pager's request),
// or sets the input focus directly when there is none.
class X11ForegroundWindow final : public IForegroundWindow
{
public:
    explicit X11ForegroundWindow(xcb_connection_t *connection);
    quintptr current() override;
    bool restore(quintptr window) override;

private:
    xcb_window_t inputFocus();

    xcb_connection_t *m_connection;
};
