/*
 * Subtracts each visible window stacked above ours from our rectangle, stopping at our own entry,
 * and reports whether nothing is left.
 */
#include "WindowCover.h"

#include <QRegion>

bool IsWindowCovered(const QRect &own, const QList<StackedWindow> &topDown)
{
    QRegion uncovered(own);
    for (const StackedWindow &window : topDown) {
        if (window.own || uncovered.isEmpty())
            break;
        if (window.visible)
            uncovered -= QRegion(window.frame);
    }
    return uncovered.isEmpty();
}
