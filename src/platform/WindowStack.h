#pragma once
#include <QList>
#include <QRect>
#include <QtGlobal>

#include <memory>

// One top-level window of the desktop as the window manager stacks it.
struct StackedWindow
{
    QRect frame;         // outer bounds in screen coordinates, decorations included
    bool visible = false; // mapped and not minimised
    bool own = false;     // the window asked about (or its frame)
};

// The desktop's top-level windows in stacking order, so that a window can tell whether others cover it.
class IWindowStack
{
public:
    virtual ~IWindowStack() = default;
    // Top-level windows from the top of the stacking order down; the entry holding ownWindow (a native
    // window id of ours) is marked own. Empty when the display cannot be asked.
    virtual QList<StackedWindow> windowsTopDown(quintptr ownWindow) const = 0;
};

// The implementation for the running display; null when the platform has none (e.g. offscreen).
std::unique_ptr<IWindowStack> CreateWindowStack();
