#pragma once
#include "platform/SourceInfo.h"

#include <QString>

#include <cstdint>

struct xcb_connection_t;

// Clipboard owner and active window from the X server (through the connection Qt already holds), processes
// from /proc. Without an X11 display (the offscreen platform) the window queries give nothing.
class X11SourceInfo final : public ISourceInfo
{
public:
    // Uses Qt's own xcb connection when the application runs on the xcb platform.
    X11SourceInfo();
    explicit X11SourceInfo(xcb_connection_t *connection);

    // The owner window of CLIPBOARD, its client's process id through the X-Resource extension.
    std::optional<qint64> clipboardOwnerPid() override;
    // _NET_ACTIVE_WINDOW's title; without a window manager the input-focus window's (or its nearest
    // titled ancestor's).
    QString foregroundWindowTitle() override;
    // _NET_WM_PID of the active window (same choice of window as the title), else its client's process id
    // through the X-Resource extension.
    std::optional<qint64> foregroundWindowPid() override;
    bool listProcesses(QList<ProcessEntry> &list, bool fullPath) override;
    QString processImageName(qint64 pid, bool fullPath) override;
    std::optional<QString> listedProcessName(qint64 pid) override;

private:
    uint32_t atom(const char *name);
    uint32_t rootWindow() const;
    QString windowTitle(uint32_t window);
    uint32_t focusedClientWindow();
    uint32_t activeWindow();
    std::optional<qint64> clientPid(uint32_t window);

    xcb_connection_t *m_connection = nullptr;
};
