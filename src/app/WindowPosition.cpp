/*
 * Turns the saved "Application Position" values into a placement for the main window and writes
 * them back when the window closes. PlaceWindow reads the primary screen's size and passes it to
 * RestoreWindowPosition, which fills in any missing left or top with CentredOffset and then pulls
 * the result onto the screen. SaveWindowPosition writes the same five keys that
 * RestoreWindowPosition reads.
 */
#include "WindowPosition.h"

#include "core/settings/SettingsKeys.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

int CentredOffset(int total, int part)
{
    // For example, total 1003 and part 500 give twice 503 and half 251. Since 251 is odd, the
    // other neighbour, 252, is returned. With twice -3, half is -1 and other is -2, so -2 is the
    // result.
    const int twice = total - part;
    const int half = twice / 2; // rounds toward zero
    if (twice % 2 == 0)
        return half;
    // Exactly x.5: pick the even neighbour.
    const int other = twice > 0 ? half + 1 : half - 1;
    // A negative odd half has remainder -1, not 1, so the test against 0 still finds the even
    // value.
    return half % 2 == 0 ? half : other;
}

WindowPlacement RestoreWindowPosition(const SettingsStore &store, const QRect &current, const QSize &screen)
{
    WindowPlacement placement{current, false};
    if (Read(store, Keys::Maximized)) {
        placement.maximized = true;
    } else {
        const int height = Read(store, Keys::Height);
        const int width = Read(store, Keys::Width);
        // The defaults are centred on the saved size that is about to be applied, so a missing
        // left or top still centres the window it belongs to.
        const int left = Read(store, Keys::Left, CentredOffset(screen.width(), width));
        const int top = Read(store, Keys::Top, CentredOffset(screen.height(), height));
        placement.bounds = QRect(left, top, width, height);
    }
    // This check also runs for a maximised placement. In that case a current window larger than
    // the screen falls back to the default size.
    if (screen.width() < placement.bounds.width() || screen.height() < placement.bounds.height())
        placement.bounds.setSize(QSize(Keys::Width.defaultValue, Keys::Height.defaultValue));
    if (placement.bounds.left() < 0)
        placement.bounds.moveLeft(0);
    if (placement.bounds.top() < 0)
        placement.bounds.moveTop(0);
    return placement;
}

void SaveWindowPosition(SettingsStore &store, const QRect &bounds, bool maximized)
{
    Write(store, Keys::Left, bounds.left());
    Write(store, Keys::Top, bounds.top());
    Write(store, Keys::Height, bounds.height());
    Write(store, Keys::Width, bounds.width());
    Write(store, Keys::Maximized, maximized);
}

void PlaceWindow(QWidget &window, const SettingsStore &store)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a primary screen, a 1000 x 700 screen is assumed. The default window size then fits
    // exactly.
    const QSize screenSize = screen ? screen->geometry().size() : QSize(1000, 700);
    const WindowPlacement placement = RestoreWindowPosition(store, QRect(window.pos(), window.size()), screenSize);
    window.resize(placement.bounds.size());
    window.move(placement.bounds.topLeft());
    if (placement.maximized)
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
}
