/*
 * Checks IsWindowCovered, which takes our window's bounds and a top-down list of windows and
 * reports whether the visible windows listed above our own entry together cover every pixel of it.
 * Hidden windows and windows below ours do not count; without our entry every window in the list
 * counts, and an empty list never covers.
 */
#include "app/WindowCover.h"

#include <gtest/gtest.h>

namespace {
const QRect Own(100, 100, 400, 300);

StackedWindow above(const QRect &frame, bool visible = true)
{
    return StackedWindow{frame, visible, false};
}

const StackedWindow OwnEntry{Own, true, true};
}

TEST(IsWindowCovered, SubtractsOnlyVisibleWindowsAboveOurs)
{
    const struct
    {
        const char *name;
        QList<StackedWindow> topDown;
        bool covered;
    } cases[] = {
        {"alone", {OwnEntry}, false},
        {"one larger window above", {above(QRect(0, 0, 800, 600)), OwnEntry}, true},
        {"exactly our bounds above", {above(Own), OwnEntry}, true},
        {"the larger window is below us", {OwnEntry, above(QRect(0, 0, 800, 600))}, false},
        {"a hidden window does not cover", {above(QRect(0, 0, 800, 600), false), OwnEntry}, false},
        {"two halves together cover", {above(QRect(100, 100, 200, 300)), above(QRect(300, 100, 200, 300)), OwnEntry}, true},
        {"one pixel column stays free", {above(QRect(100, 100, 200, 300)), above(QRect(301, 100, 199, 300)), OwnEntry}, false},
        {"partly covered", {above(QRect(0, 0, 300, 300)), OwnEntry}, false},
        {"without our entry the whole list counts", {above(QRect(0, 0, 100, 100)), above(QRect(0, 0, 800, 600))}, true},
        {"empty list", {}, false},
    };
    // In "one pixel column stays free" the halves span x 100..299 and 301..499, so column 300
    // stays open and the answer is false.
    for (const auto &c : cases)
        EXPECT_EQ(IsWindowCovered(Own, c.topDown), c.covered) << c.name;
}
