#pragma once
#include "platform/WindowStack.h"

#include <QRect>

// True when the visible windows stacked above ours (those before the entry marked own, top first) leave
// nothing of `own` uncovered. Without an own entry every window of the list counts.
bool IsWindowCovered(const QRect &own, const QList<StackedWindow> &topDown);
