/*
 * Reports and restores the foreground window over Qt's own xcb connection. current() prefers the
 * window manager's _NET_ACTIVE_WINDOW and falls back to the input-focus window when
 * netActiveWindow reports no managed answer. restore() follows the same split: it sets the input
 * focus directly when there is no window manager, or sends an activation request to the root
 * window and polls until the manager has switched. The factory returns null when Qt has no xcb
 * connection.
 */
#include "X11ForegroundWindow.h"

#include "XcbUtil.h"

#include <QElapsedTimer>
#include <QThread>

using xcbutil::Reply;

namespace {
constexpr int kActivationWaitMs = 500;
constexpr uint32_t kSourcePager = 2; // a pager's request: window managers honour it without focus-stealing checks
}

std::unique_ptr<IForegroundWindow> CreateForegroundWindow()
{
    xcb_connection_t *c = xcbutil::qtConnection();
    if (!c)
        return nullptr;
    return std::make_unique<X11ForegroundWindow>(c);
}

X11ForegroundWindow::X11ForegroundWindow(xcb_connection_t *connection) : m_connection(connection) {}

xcb_window_t X11ForegroundWindow::inputFocus()
{
    Reply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    // PointerRoot means the focus follows the pointer, so no single window holds it and none is
    // reported.
    if (!focus || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT)
        return XCB_WINDOW_NONE;
    return focus->focus;
}

quintptr X11ForegroundWindow::current()
{
    bool managed = false;
    const xcb_window_t active = xcbutil::netActiveWindow(m_connection, &managed);
    return managed ? active : inputFocus();
}

bool X11ForegroundWindow::restore(quintptr window)
{
    // Zero is never a window id, so it is refused before any request goes out.
    if (window == 0)
        return false;
    const auto target = xcb_window_t(window);
    bool managed = false;
    const xcb_window_t active = xcbutil::netActiveWindow(m_connection, &managed);
    if (!managed) {
        if (inputFocus() == target)
            return true;
        // The checked request and request_check make a round trip, so any error the server raises
        // is seen here and turned into false.
        Reply<xcb_generic_error_t> error(xcb_request_check(
            m_connection, xcb_set_input_focus_checked(m_connection, XCB_INPUT_FOCUS_PARENT, target, XCB_CURRENT_TIME)));
        return !error;
    }
    if (active == target)
        return true;

    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = target;
    request.type = xcbutil::atom(m_connection, "_NET_ACTIVE_WINDOW");
    request.data.data32[0] = kSourcePager;
    request.data.data32[1] = XCB_CURRENT_TIME;
    // Sent to the root window with the substructure masks because the window manager listens
    // there; the flush sends it before polling starts.
    xcb_send_event(m_connection, 0, xcbutil::rootWindow(m_connection),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&request));
    xcb_flush(m_connection);
    // The window manager acts on its own time; key strokes sent before it has would go elsewhere.
    QElapsedTimer clock;
    clock.start();
    // Polls every 10 ms for up to 500 ms, blocking the calling thread; false if the manager has
    // not switched by then.
    while (clock.elapsed() < kActivationWaitMs) {
        if (xcbutil::netActiveWindow(m_connection) == target)
            return true;
        QThread::msleep(10);
    }
    return false;
}
