#pragma once
#include <QRect>
#include <QSize>

class QWidget;
class SettingsStore;

// Where the main window goes at start. bounds: the frame's top-left and the client area's size.
struct WindowPlacement
{
    QRect bounds;
    bool maximized = false;
};

// The saved "Application Position" applied to a window created with the bounds `current`, on a primary
// screen of `screen` pixels: maximised keeps the current bounds; otherwise the saved size (default
// 1000 x 700) at the saved place (default centred, halves rounded to even). Then, in both cases, a
// window larger than the screen becomes 1000 x 700 and a negative left or top becomes 0.
WindowPlacement RestoreWindowPosition(const SettingsStore &store, const QRect &current, const QSize &screen);

// Moves and sizes window (and maximises it) as RestoreWindowPosition says, on the primary screen.
void PlaceWindow(QWidget &window, const SettingsStore &store);

// Writes Left, Top, Width, Height and Maximized of "Application Position".
void SaveWindowPosition(SettingsStore &store, const QRect &bounds, bool maximized);

// (total - part) / 2 rounded to the nearest integer, halves to even.
int CentredOffset(int total, int part);
