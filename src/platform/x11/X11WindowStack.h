#pragma once
#include "platform/WindowStack.h"

#include <xcb/xcb.h>

// Stacking order from the window manager's _NET_CLIENT_LIST_STACKING; without a window manager, the
// children of the root window (XQueryTree order, bottom first).
class X11WindowStack final : public IWindowStack
{
public:
    explicit X11WindowStack(xcb_connection_t *connection);
    QList<StackedWindow> windowsTopDown(quintptr ownWindow) const override;

private:
    QList<xcb_window_t> clientStackBottomUp(xcb_window_t root) const;
    QList<xcb_window_t> rootChildrenBottomUp(xcb_window_t root) const;
    xcb_window_t rootOf(xcb_window_t window) const;
    xcb_window_t topLevelAncestor(xcb_window_t window, xcb_window_t root) const;
    QRect frameOfClient(xcb_window_t window, xcb_window_t root) const;
    QRect geometryOf(xcb_window_t window) const;
    bool isInputOnly(xcb_window_t window) const;
    bool isViewable(xcb_window_t window) const;
    bool isHidden(xcb_window_t window) const;
    xcb_atom_t atom(const char *name) const;

    xcb_connection_t *m_connection;
};
