#pragma once
#include <QGuiApplication>
#include <qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

// Small helpers shared by the X11 services that talk to the server over Qt's own connection.
namespace xcbutil {

struct FreeDeleter
{
    void operator()(void *p) const { std::free(p); }
};
// xcb replies and errors are malloc'ed; this frees them when the scope ends.
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// Qt's connection when the application runs on the xcb platform; null otherwise (offscreen, Wayland).
inline xcb_connection_t *qtConnection()
{
    auto *app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return app ? app->connection() : nullptr;
}

inline xcb_window_t rootWindow(xcb_connection_t *c)
{
    const xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    return it.rem > 0 ? it.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

inline xcb_atom_t atom(xcb_connection_t *c, const char *name, bool onlyIfExists = false)
{
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, onlyIfExists, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// _NET_ACTIVE_WINDOW of the root window; *supported (when given) is false when the window manager does not
// keep the property (or there is none).
inline xcb_window_t netActiveWindow(xcb_connection_t *c, bool *supported = nullptr)
{
    const xcb_atom_t active = atom(c, "_NET_ACTIVE_WINDOW", true);
    if (supported)
        *supported = false;
    if (active == XCB_ATOM_NONE)
        return XCB_WINDOW_NONE;
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, rootWindow(c), active, XCB_ATOM_WINDOW, 0, 1), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return XCB_WINDOW_NONE;
    if (supported)
        *supported = true;
    return *static_cast<const xcb_window_t *>(xcb_get_property_value(reply.get()));
}

} // namespace xcbutil
