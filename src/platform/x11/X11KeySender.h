#pragma once
#include "platform/KeySender.h"

#include <xcb/xcb.h>

// Key strokes through the XTEST extension: the server delivers them as if typed, to the focus window.
class X11KeySender final : public IKeySender
{
public:
    explicit X11KeySender(xcb_connection_t *connection);
    bool sendPaste() override;

private:
    xcb_connection_t *m_connection;
};
