/*
 * Lists the windows on screen from top to bottom with their rectangles, whether they are visible,
 * and which one is the caller's own window. windowsTopDown finds the root above the caller's
 * window and uses the window manager's _NET_CLIENT_LIST_STACKING when it has entries. Otherwise it
 * falls back to the root's children and matches the caller through its top-level ancestor. Each
 * helper makes one or a few blocking requests, and a failed reply gives an empty rect, false or
 * NONE instead of an error.
 */
#include "X11WindowStack.h"

#include <QGuiApplication>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {
// xcb replies are malloc'ed; this frees them when the scope ends.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Wraps a reply so std::free releases it at scope end; a null reply gives an empty Reply that
// frees nothing.
template <typename T>
Reply<T> take(T *reply)
{
    return Reply<T>(reply, &std::free);
}
}

// Null when the application is not on xcb or has no connection, so no stack can be read.
std::unique_ptr<IWindowStack> CreateWindowStack()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return nullptr;
    return std::make_unique<X11WindowStack>(x11->connection());
}

X11WindowStack::X11WindowStack(xcb_connection_t *connection) : m_connection(connection) {}

xcb_atom_t X11WindowStack::atom(const char *name) const
{
    // only_if_exists is 1: an atom no client has interned comes back NONE, so an absent window
    // manager property shows up without creating the atom.
    auto reply = take(xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 1, uint16_t(strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_window_t X11WindowStack::rootOf(xcb_window_t window) const
{
    auto reply = take(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr));
    // NONE when the query fails, for example for a window that no longer exists.
    return reply ? reply->root : xcb_window_t(XCB_WINDOW_NONE);
}

QList<xcb_window_t> X11WindowStack::clientStackBottomUp(xcb_window_t root) const
{
    QList<xcb_window_t> windows;
    const xcb_atom_t stacking = atom("_NET_CLIENT_LIST_STACKING");
    if (stacking == XCB_ATOM_NONE)
        return windows;
    // Up to 4096 window ids.
    auto reply = take(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, root, stacking, XCB_ATOM_WINDOW, 0, 4096), nullptr));
    if (!reply || reply->format != 32)
        return windows;
    const auto *ids = static_cast<const xcb_window_t *>(xcb_get_property_value(reply.get()));
    // The value length is in bytes, so it is divided by 4 to count the ids.
    const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_window_t));
    for (int i = 0; i < count; ++i)
        windows << ids[i];
    return windows;
}

QList<xcb_window_t> X11WindowStack::rootChildrenBottomUp(xcb_window_t root) const
{
    QList<xcb_window_t> windows;
    auto reply = take(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, root), nullptr));
    if (!reply)
        return windows;
    const xcb_window_t *children = xcb_query_tree_children(reply.get());
    const int count = xcb_query_tree_children_length(reply.get());
    // XQueryTree gives the children in stacking order, bottom first.
    for (int i = 0; i < count; ++i)
        windows << children[i];
    return windows;
}

xcb_window_t X11WindowStack::topLevelAncestor(xcb_window_t window, xcb_window_t root) const
{
    xcb_window_t current = window;
    // Climbs until the parent is the root, a query fails or the parent is NONE; after 64 levels it
    // returns the window it reached.
    for (int depth = 0; depth < 64; ++depth) {
        auto reply = take(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, current), nullptr));
        if (!reply || reply->parent == root || reply->parent == XCB_WINDOW_NONE)
            return current;
        current = reply->parent;
    }
    return current;
}

QRect X11WindowStack::geometryOf(xcb_window_t window) const
{
    auto reply = take(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
    if (!reply)
        return {};
    // width and height exclude the border, so both sides are added: a 100x50 window with a 2-pixel
    // border gives 104x54.
    const int border = reply->border_width;
    return QRect(reply->x, reply->y, reply->width + 2 * border, reply->height + 2 * border);
}

QRect X11WindowStack::frameOfClient(xcb_window_t window, xcb_window_t root) const
{
    auto geometry = take(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
    // Translating the client's corner into root coordinates gives its screen position even when
    // the window manager has reparented it into a frame.
    auto origin = take(xcb_translate_coordinates_reply(
        m_connection, xcb_translate_coordinates(m_connection, window, root, 0, 0), nullptr));
    if (!geometry || !origin)
        return {};
    QRect frame(origin->dst_x, origin->dst_y, geometry->width, geometry->height);

    // The decorations the window manager drew around the client, when it publishes them.
    auto extents = take(xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, 0, window, atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 0, 4),
        nullptr));
    // Four cardinals (left, right, top, bottom) widen the rect. A client at (100,100) of 400x300
    // with extents 1,1,24,1 becomes (99,76) of 402x325.
    if (extents && extents->format == 32 && xcb_get_property_value_length(extents.get()) == 16) {
        const auto *e = static_cast<const uint32_t *>(xcb_get_property_value(extents.get()));
        frame.adjust(-int(e[0]), -int(e[2]), int(e[1]), int(e[3]));
    }
    return frame;
}

bool X11WindowStack::isViewable(xcb_window_t window) const
{
    auto reply = take(xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr));
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

bool X11WindowStack::isInputOnly(xcb_window_t window) const
{
    auto reply = take(xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr));
    return reply && reply->_class == XCB_WINDOW_CLASS_INPUT_ONLY;
}

bool X11WindowStack::isHidden(xcb_window_t window) const
{
    const xcb_atom_t hidden = atom("_NET_WM_STATE_HIDDEN");
    // Reads up to 64 state atoms; no property or a wrong format counts as not hidden.
    auto reply = take(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64), nullptr));
    if (!reply || reply->format != 32)
        return false;
    const auto *states = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t));
    for (int i = 0; i < count; ++i) {
        if (states[i] == hidden)
            return true;
    }
    return false;
}

QList<StackedWindow> X11WindowStack::windowsTopDown(quintptr ownWindow) const
{
    QList<StackedWindow> result;
    const auto own = xcb_window_t(ownWindow);
    // When own is not an existing window there is no root and the list is empty.
    const xcb_window_t root = rootOf(own);
    if (root == XCB_WINDOW_NONE)
        return result;

    const QList<xcb_window_t> clients = clientStackBottomUp(root);
    if (!clients.isEmpty()) {
        // Reversed to top-down; a client is visible only when mapped and not marked
        // _NET_WM_STATE_HIDDEN, and it is matched against own directly.
        for (auto it = clients.crbegin(); it != clients.crend(); ++it)
            result << StackedWindow{frameOfClient(*it, root), isViewable(*it) && !isHidden(*it), *it == own};
        return result;
    }

    // No window manager publishes a stacking list: the root's children are the top-level windows.
    const xcb_window_t ownTop = topLevelAncestor(own, root);
    const QList<xcb_window_t> children = rootChildrenBottomUp(root);
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        // Input-only windows draw nothing and are left out.
        if (isInputOnly(*it))
            continue;
        result << StackedWindow{geometryOf(*it), isViewable(*it), *it == ownTop};
    }
    return result;
}
