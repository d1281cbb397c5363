/*
 * Types Ctrl+V through XTEST on Qt's xcb connection so that the window holding the focus pastes.
 * sendPaste() looks up key codes for left Control and v in the current keyboard map, then fakes
 * press, press, release, release in that order so that v arrives with Control held. Nothing is
 * sent, and the result is false, when XTEST is absent or either key has no code.
 */
#include "X11KeySender.h"

#include "XcbUtil.h"

#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

using xcbutil::Reply;

namespace {
constexpr xcb_keysym_t kControlL = 0xffe3;
constexpr xcb_keysym_t kV = 'v';

xcb_keycode_t firstKeycode(xcb_key_symbols_t *symbols, xcb_keysym_t keysym)
{
    Reply<xcb_keycode_t> list(xcb_key_symbols_get_keycode(symbols, keysym));
    // Only the first key code listed for the symbol is used; XCB_NO_SYMBOL when the map has none.
    return list ? list.get()[0] : xcb_keycode_t(XCB_NO_SYMBOL);
}
}

std::unique_ptr<IKeySender> CreateKeySender()
{
    xcb_connection_t *c = xcbutil::qtConnection();
    if (!c)
        return nullptr;
    return std::make_unique<X11KeySender>(c);
}

X11KeySender::X11KeySender(xcb_connection_t *connection) : m_connection(connection) {}

bool X11KeySender::sendPaste()
{
    const xcb_query_extension_reply_t *xtest = xcb_get_extension_data(m_connection, &xcb_test_id);
    if (!xtest || !xtest->present)
        return false;
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(m_connection);
    if (!symbols)
        return false;
    const xcb_keycode_t control = firstKeycode(symbols, kControlL);
    const xcb_keycode_t v = firstKeycode(symbols, kV);
    xcb_key_symbols_free(symbols);
    if (control == XCB_NO_SYMBOL || v == XCB_NO_SYMBOL)
        return false;
    const auto fake = [this](uint8_t type, xcb_keycode_t code) {
        xcb_test_fake_input(m_connection, type, code, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
    };
    fake(XCB_KEY_PRESS, control);
    fake(XCB_KEY_PRESS, v);
    fake(XCB_KEY_RELEASE, v);
    fake(XCB_KEY_RELEASE, control);
    // A round trip: the strokes are in the server's queue before the caller goes on.
    Reply<xcb_get_input_focus_reply_t> sync(
        xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    return true;
}
