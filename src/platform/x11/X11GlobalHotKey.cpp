#include "X11GlobalHotKey.h"

#include "XcbUtil.h"

#include <QCoreApplication>
#include <QDebug>

#include <xcb/xcb_keysyms.h>

using xcbutil::Reply;

namespace {
constexpr xcb_keysym_t kNumLock = 0xff7f;
constexpr xcb_keysym_t kScrollLock = 0xff14;
constexpr xcb_keysym_t kSuperL = 0xffeb;
constexpr xcb_keysym_t kSuperR = 0xffec;
constexpr xcb_keysym_t kF1 = 0xffbe;
constexpr uint8_t kBadAccess = 10;

// The unshifted key symbol of a key the hot-key setting can name; 0 for any other.
xcb_keysym_t keysymOf(int key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return xcb_keysym_t('a' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return xcb_keysym_t('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return kF1 + xcb_keysym_t(key - Qt::Key_F1);
    return 0;
}

// superMask: the modifier bit the Super keys sit on.
uint16_t maskOf(Qt::KeyboardModifiers modifiers, uint16_t superMask)
{
    uint16_t mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Qt::AltModifier)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & Qt::MetaModifier)
        mask |= superMask;
    return mask;
}

struct KeySymbols
{
    explicit KeySymbols(xcb_connection_t *c) : symbols(xcb_key_symbols_alloc(c)) {}
    ~KeySymbols() { xcb_key_symbols_free(symbols); }
    KeySymbols(const KeySymbols &) = delete;
    KeySymbols &operator=(const KeySymbols &) = delete;

    QList<xcb_keycode_t> keycodes(xcb_keysym_t keysym) const
    {
        QList<xcb_keycode_t> codes;
        if (!symbols || keysym == 0)
            return codes;
        Reply<xcb_keycode_t> list(xcb_key_symbols_get_keycode(symbols, keysym));
        for (const xcb_keycode_t *code = list.get(); code && *code != XCB_NO_SYMBOL; ++code)
            if (!codes.contains(*code))
                codes << *code;
        return codes;
    }
    xcb_key_symbols_t *symbols;
};
}

std::unique_ptr<IGlobalHotKey> CreateGlobalHotKey()
{
    xcb_connection_t *c = xcbutil::qtConnection();
    if (!c)
        return nullptr;
    return std::make_unique<X11GlobalHotKey>(c);
}

X11GlobalHotKey::X11GlobalHotKey(xcb_connection_t *connection, QObject *parent)
    : IGlobalHotKey(parent), m_connection(connection), m_root(xcbutil::rootWindow(connection))
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11GlobalHotKey::~X11GlobalHotKey()
{
    unregisterHotKey();
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

// The Mod1..Mod5 bits on which the keyboard map puts any of these keys.
uint16_t X11GlobalHotKey::modifierBitsOf(const QList<uint32_t> &keysyms)
{
    uint16_t masks = 0;
    Reply<xcb_get_modifier_mapping_reply_t> map(
        xcb_get_modifier_mapping_reply(m_connection, xcb_get_modifier_mapping(m_connection), nullptr));
    if (!map)
        return masks;
    const KeySymbols symbols(m_connection);
    QList<xcb_keycode_t> keys;
    for (const uint32_t keysym : keysyms)
        keys += symbols.keycodes(keysym);
    const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(map.get());
    const int perModifier = map->keycodes_per_modifier;
    for (int modifier = 3; modifier < 8; ++modifier) // Mod1..Mod5
        for (int i = 0; i < perModifier; ++i)
            if (codes[modifier * perModifier + i] != 0 && keys.contains(codes[modifier * perModifier + i]))
                masks |= uint16_t(1u << modifier);
    return masks;
}

// Caps Lock is always the Lock modifier; Num Lock and Scroll Lock sit on whichever of Mod1..Mod5 the
// keyboard map puts them (usually Mod2 and Mod5).
uint16_t X11GlobalHotKey::lockMasks()
{
    return XCB_MOD_MASK_LOCK | modifierBitsOf({kNumLock, kScrollLock});
}

// Super is Mod4 in the usual maps, but a map may put it elsewhere; without Super keys Mod4 stands in.
uint16_t X11GlobalHotKey::superMask()
{
    const uint16_t bits = modifierBitsOf({kSuperL, kSuperR});
    return bits ? bits : uint16_t(XCB_MOD_MASK_4);
}

bool X11GlobalHotKey::registerHotKey(int key, Qt::KeyboardModifiers modifiers)
{
    unregisterHotKey();
    const KeySymbols symbols(m_connection);
    const QList<xcb_keycode_t> keycodes = symbols.keycodes(keysymOf(key));
    if (keycodes.isEmpty() || m_root == XCB_WINDOW_NONE)
        return false;
    const uint16_t mask = maskOf(modifiers, superMask());
    const uint16_t locks = lockMasks() & ~mask;

    // Every subset of the lock modifiers, for every key code of the key.
    QList<Grab> grabs;
    for (const xcb_keycode_t keycode : keycodes) {
        for (uint16_t subset = locks;; subset = uint16_t((subset - 1) & locks)) {
            grabs << Grab{keycode, uint16_t(mask | subset)};
            if (subset == 0)
                break;
        }
    }
    QList<xcb_void_cookie_t> cookies;
    for (const Grab &g : grabs)
        cookies << xcb_grab_key_checked(m_connection, 0, m_root, g.modifiers, g.keycode, XCB_GRAB_MODE_ASYNC,
                                        XCB_GRAB_MODE_ASYNC);
    bool refused = false;
    uint8_t errorCode = 0;
    for (const xcb_void_cookie_t cookie : cookies) {
        Reply<xcb_generic_error_t> error(xcb_request_check(m_connection, cookie));
        if (error) {
            refused = true;
            errorCode = error->error_code;
        }
    }
    if (refused) {
        // Half a combination is no hot key: whatever was granted goes back.
        ungrab(grabs);
        qWarning().noquote() << QStringLiteral("The hot key could not be registered: %1")
                                    .arg(errorCode == kBadAccess ? QStringLiteral("another program holds it")
                                                                 : QStringLiteral("X error %1").arg(errorCode));
        return false;
    }
    m_grabs = grabs;
    m_keycodes = keycodes;
    m_modifiers = mask;
    m_ignored = locks;
    return true;
}

void X11GlobalHotKey::ungrab(const QList<Grab> &grabs)
{
    for (const Grab &g : grabs)
        xcb_ungrab_key(m_connection, g.keycode, m_root, g.modifiers);
    xcb_flush(m_connection);
}

void X11GlobalHotKey::unregisterHotKey()
{
    if (m_grabs.isEmpty())
        return;
    ungrab(m_grabs);
    m_grabs.clear();
    m_keycodes.clear();
}

bool X11GlobalHotKey::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (m_grabs.isEmpty() || eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & ~0x80) != XCB_KEY_PRESS)
        return false;
    const auto *press = reinterpret_cast<const xcb_key_press_event_t *>(event);
    // Mouse buttons and the locks' state are ignored; the combination's modifiers must match exactly.
    constexpr uint16_t kKeyModifiers = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_LOCK | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1
                                       | XCB_MOD_MASK_2 | XCB_MOD_MASK_3 | XCB_MOD_MASK_4 | XCB_MOD_MASK_5;
    const uint16_t state = uint16_t(press->state & kKeyModifiers & ~m_ignored);
    if (press->event != m_root || !m_keycodes.contains(press->detail) || state != m_modifiers)
        return false;
    // The menu opens after this event is fully handled, not inside Qt's event reader.
    QMetaObject::invokeMethod(this, [this] { emit activated(); }, Qt::QueuedConnection);
    return true;
}
