/*
 * Finds which process owns the clipboard and which window is in front by querying the X server
 * over an xcb connection, by default the one Qt holds, and hands process listing to ProcessList.
 * Each public window query returns empty when the connection is null. activeWindow picks the
 * window: the window manager's _NET_ACTIVE_WINDOW, else a walk up from the input focus. The title
 * and pid queries then read properties of that window. Process ids come from _NET_WM_PID when it
 * is set, else from the X-Resource client id query, and every reply is freed through Reply on each
 * return path.
 */
#include "X11SourceInfo.h"

#include "platform/ProcessList.h"

#include <QGuiApplication>
#include <qguiapplication_platform.h>

#include <xcb/res.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {
// xcb replies are allocated with malloc, so the unique_ptr must release them with std::free rather
// than delete.
struct FreeDeleter
{
    void operator()(void *p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// Null when there is no QGuiApplication or when it does not run on the xcb platform, since
// nativeInterface then gives no QX11Application.
xcb_connection_t *qtConnection()
{
    auto *app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return app ? app->connection() : nullptr;
}

// A text property's value: UTF8_STRING as UTF-8, anything else (STRING, COMPOUND_TEXT) as Latin-1.
QString propertyText(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property, xcb_atom_t utf8)
{
    // Reads at most 4096 32-bit units (16 KiB) from offset 0 of any type without deleting the
    // property, so longer texts come back cut.
    const auto cookie = xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096);
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
    // Only 8-bit data is text; a missing property has format 0 and so gives an empty string.
    if (!reply || reply->format != 8)
        return QString();
    const char *bytes = static_cast<const char *>(xcb_get_property_value(reply.get()));
    const int length = xcb_get_property_value_length(reply.get());
    if (length <= 0)
        return QString();
    return reply->type == utf8 ? QString::fromUtf8(bytes, length) : QString::fromLatin1(bytes, length);
}

bool hasProperty(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property)
{
    // Asks for no data at all: the reply's type alone tells whether the property exists, and it is
    // NONE when it does not.
    const auto cookie = xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0);
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
    return reply && reply->type != XCB_ATOM_NONE;
}
}

X11SourceInfo::X11SourceInfo() : X11SourceInfo(qtConnection()) {}

X11SourceInfo::X11SourceInfo(xcb_connection_t *connection) : m_connection(connection) {}

uint32_t X11SourceInfo::atom(const char *name)
{
    // only_if_exists is 0, so the server creates the atom if needed; NONE comes back only when the
    // request fails.
    const auto cookie = xcb_intern_atom(m_connection, 0, uint16_t(strlen(name)), name);
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(m_connection, cookie, nullptr));
    return reply ? reply->atom : uint32_t(XCB_ATOM_NONE);
}

uint32_t X11SourceInfo::rootWindow() const
{
    const xcb_setup_t *setup = xcb_get_setup(m_connection);
    const xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    // The first screen's root; NONE when the setup lists no screen.
    return it.rem > 0 ? it.data->root : uint32_t(XCB_WINDOW_NONE);
}

std::optional<qint64> X11SourceInfo::clipboardOwnerPid()
{
    if (!m_connection)
        return std::nullopt;
    // The CLIPBOARD selection, not PRIMARY.
    const xcb_atom_t clipboard = atom("CLIPBOARD");
    const auto ownerCookie = xcb_get_selection_owner(m_connection, clipboard);
    Reply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(m_connection, ownerCookie, nullptr));
    if (!owner || owner->owner == XCB_WINDOW_NONE)
        return std::nullopt;
    // The owner window does not carry _NET_WM_PID; the server knows its client's process id.
    return clientPid(owner->owner);
}

std::optional<qint64> X11SourceInfo::clientPid(uint32_t window)
{
    // A window id is accepted as the client spec; the server answers for the client that created
    // that window.
    xcb_res_client_id_spec_t spec;
    spec.client = window;
    spec.mask = XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID;
    const auto idsCookie = xcb_res_query_client_ids(m_connection, 1, &spec);
    Reply<xcb_res_query_client_ids_reply_t> ids(xcb_res_query_client_ids_reply(m_connection, idsCookie, nullptr));
    if (!ids)
        return std::nullopt;
    // Takes the first value that carries the local pid mask and holds at least 4 bytes; nullopt
    // when the server reports none.
    for (auto it = xcb_res_query_client_ids_ids_iterator(ids.get()); it.rem > 0; xcb_res_client_id_value_next(&it)) {
        if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) && it.data->length >= 4)
            return qint64(*xcb_res_client_id_value_value(it.data));
    }
    return std::nullopt;
}

QString X11SourceInfo::windowTitle(uint32_t window)
{
    // _NET_WM_NAME wins when it is not empty, else WM_NAME is used; both are decoded by
    // propertyText's UTF-8 or Latin-1 rule.
    const xcb_atom_t utf8 = atom("UTF8_STRING");
    const QString netName = propertyText(m_connection, window, atom("_NET_WM_NAME"), utf8);
    if (!netName.isEmpty())
        return netName;
    return propertyText(m_connection, window, XCB_ATOM_WM_NAME, utf8);
}

// Without a window manager: the focus often lies on an inner window of the application. Walk up to the
// top-level window; the first window on the way that has a title (or WM_STATE, the client's mark) wins.
uint32_t X11SourceInfo::focusedClientWindow()
{
    Reply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    // POINTER_ROOT means the focus follows the pointer, so no single window holds it.
    if (!focus || focus->focus == XCB_WINDOW_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT)
        return XCB_WINDOW_NONE;
    const xcb_window_t root = rootWindow();
    const xcb_atom_t wmState = atom("WM_STATE");
    xcb_window_t window = focus->focus;
    // The walk is capped at 64 levels. Reaching the root, NONE or the cap without a match gives
    // NONE.
    for (int depth = 0; depth < 64 && window != root && window != XCB_WINDOW_NONE; ++depth) {
        if (hasProperty(m_connection, window, wmState) || !windowTitle(window).isEmpty())
            return window;
        Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr));
        if (!tree)
            break;
        // A direct child of the root is the top-level window and is taken even without a title or
        // WM_STATE.
        if (tree->parent == root)
            return window;
        window = tree->parent;
    }
    return XCB_WINDOW_NONE;
}

uint32_t X11SourceInfo::activeWindow()
{
    const xcb_window_t root = rootWindow();
    // One 32-bit unit of type WINDOW is all the property holds.
    const auto cookie = xcb_get_property(m_connection, 0, root, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1);
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(m_connection, cookie, nullptr));
    // Only a missing or malformed property falls through to the focus walk; a well-formed value of
    // 0 is returned as NONE.
    if (reply && reply->type == XCB_ATOM_WINDOW && reply->format == 32
        && xcb_get_property_value_length(reply.get()) >= 4) {
        // A window manager is running: its answer counts, also "no active window".
        return *static_cast<const xcb_window_t *>(xcb_get_property_value(reply.get()));
    }
    return focusedClientWindow();
}

QString X11SourceInfo::foregroundWindowTitle()
{
    if (!m_connection)
        return QString();
    const xcb_window_t window = activeWindow();
    return window == XCB_WINDOW_NONE ? QString() : windowTitle(window);
}

std::optional<qint64> X11SourceInfo::foregroundWindowPid()
{
    if (!m_connection)
        return std::nullopt;
    const xcb_window_t window = activeWindow();
    if (window == XCB_WINDOW_NONE)
        return std::nullopt;
    // _NET_WM_PID is read as one 32-bit CARDINAL.
    const auto cookie = xcb_get_property(m_connection, 0, window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 0, 1);
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(m_connection, cookie, nullptr));
    if (reply && reply->type == XCB_ATOM_CARDINAL && reply->format == 32
        && xcb_get_property_value_length(reply.get()) >= 4) {
        const quint32 pid = *static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
        // A pid of 0 counts as unset and falls through to the X-Resource query, as does a missing
        // or malformed property.
        if (pid > 0)
            return qint64(pid);
    }
    return clientPid(window);
}

bool X11SourceInfo::listProcesses(QList<ProcessEntry> &list, bool fullPath)
{
    return ProcessList::list(list, fullPath);
}

// Looks the entry up without its full path, so only the short name is returned.
std::optional<QString> X11SourceInfo::listedProcessName(qint64 pid)
{
    if (const std::optional<ProcessEntry> e = ProcessList::entry(pid, false))
        return e->name;
    return std::nullopt;
}

QString X11SourceInfo::processImageName(qint64 pid, bool fullPath)
{
    return ProcessList::imageName(pid, fullPath);
}
