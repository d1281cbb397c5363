#pragma once
#include "platform/GlobalHotKey.h"

#include <QAbstractNativeEventFilter>
#include <QList>

#include <xcb/xcb.h>

// A passive key grab on the root window over Qt's connection. The combination is grabbed once for every
// state of the lock keys (Caps, Num, Scroll Lock), or a lit lock would hide it. Presses arrive as raw xcb
// events through a native event filter, before Qt looks at them.
class X11GlobalHotKey final : public IGlobalHotKey, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    explicit X11GlobalHotKey(xcb_connection_t *connection, QObject *parent = nullptr);
    ~X11GlobalHotKey() override;

    bool registerHotKey(int key, Qt::KeyboardModifiers modifiers) override;
    void unregisterHotKey() override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    struct Grab
    {
        xcb_keycode_t keycode;
        uint16_t modifiers;
    };
    uint16_t modifierBitsOf(const QList<uint32_t> &keysyms);
    uint16_t lockMasks();
    uint16_t superMask();
    void ungrab(const QList<Grab> &grabs);

    xcb_connection_t *m_connection;
    xcb_window_t m_root;
    QList<Grab> m_grabs;        // every key code and lock variant held now
    QList<xcb_keycode_t> m_keycodes;
    uint16_t m_modifiers = 0;   // the combination's own modifiers, without locks
    uint16_t m_ignored = 0;     // lock modifiers that may be on or off when the combination is pressed
};
