#pragma once

struct SharedState;

// When the main window closes, minimises instead, or stays: the rules apart from the widgets.
class WindowLifecycle
{
public:
    // Who asked to close: the title bar's close button (through the window manager) or the program
    // itself (the tray's "Exit", the end of the session).
    enum class CloseSource { WindowManager, Program };
    enum class CloseAction { Close, Minimise, Stay };

    explicit WindowLifecycle(SharedState &state) : m_state(state) {}

    // "MinimizeX" turns the title bar's close into minimising; "ConfirmExit" asks first (Yes closes).
    // Once the session ends or an update closes the program, it closes without either.
    CloseAction closeRequested(CloseSource source) const;
    // The session is ending: close without asking from now on.
    void sessionEnding();
    // Without a notification area the window must stay reachable, so minimising never hides it.
    static bool minimiseHidesWindow(bool trayAvailable) { return trayAvailable; }

private:
    SharedState &m_state;
};
