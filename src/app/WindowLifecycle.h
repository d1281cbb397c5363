#pragma once
#include <functional>

struct SharedState;

// When the main window closes, minimises instead, or stays: the rules apart from the widgets.
class WindowLifecycle
{
public:
    // Who asked to close: the title bar's close button (through the window manager) or the program
    // itself (the tray's "Exit", the end of the session).
    enum class CloseSource { WindowManager, Program };
    enum class CloseAction { Close, Minimise, Stay };

    // trayAvailable tells whether the desktop has a notification area now (default: ask the desktop).
    explicit WindowLifecycle(SharedState &state, std::function<bool()> trayAvailable = {});

    // "MinimizeX" turns the title bar's close into minimising; "ConfirmExit" asks first (Yes closes).
    // The first title-bar close, while "MinimizeX" was never set, asks whether to keep running in the
    // notification area and stores the answer in "MinimizeX" (Cancel stays and asks again next time);
    // without a notification area nothing is asked. Once the session ends or an update closes the
    // program, it closes without any question.
    CloseAction closeRequested(CloseSource source) const;
    // The session is ending: close without asking from now on.
    void sessionEnding();
    // Without a notification area the window must stay reachable, so minimising never hides it.
    static bool minimiseHidesWindow(bool trayAvailable) { return trayAvailable; }

private:
    // Asks whether the title bar's close keeps the program in the notification area; a Yes or No is
    // stored in "MinimizeX" and saved at once.
    enum class KeepRunning { Yes, No, Cancelled };
    KeepRunning askKeepRunning() const;

    SharedState &m_state;
    std::function<bool()> m_trayAvailable;
};
