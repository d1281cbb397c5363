/*
 * Checks RestoreWindowPosition, which reads the "Application Position" values and returns the
 * window's bounds and maximized flag for a given screen size. With nothing saved it centres a 1000
 * by 700 window using CentredOffset; a saved size larger than the screen falls back to that
 * default, and negative positions become 0. A maximized window keeps the bounds it was created
 * with but still gets the size check and the clamp. SaveWindowPosition is checked by restoring
 * what it wrote.
 */
#include "app/WindowPosition.h"
#include "core/settings/SettingsKeys.h"

#include <gtest/gtest.h>

namespace {
struct PositionCase
{
    const char *name;
    QStringList saved; // "Key=value" lines of "Application Position"
    QRect current;     // bounds the window was created with
    QSize screen;
    QRect expected;
    bool maximized;
};

// Splits each entry at "="; every entry must hold one "=", and the value is stored as a string as
// the settings file would hold it.
SettingsStore storeWith(const QStringList &entries)
{
    SettingsStore store;
    for (const QString &entry : entries) {
        const QStringList kv = entry.split(QLatin1Char('='));
        store.writeString(QLatin1String(Keys::Position), kv[0], kv[1]);
    }
    return store;
}

// Test names carry the case's name; the value itself need not be printed.
void PrintTo(const PositionCase &c, std::ostream *os)
{
    *os << c.name;
}

class RestoreWindowPositionTest : public ::testing::TestWithParam<PositionCase>
{
};
}

TEST_P(RestoreWindowPositionTest, PlacesTheWindow)
{
    const PositionCase &c = GetParam();
    const WindowPlacement placement = RestoreWindowPosition(storeWith(c.saved), c.current, c.screen);
    EXPECT_EQ(placement.bounds, c.expected);
    EXPECT_EQ(placement.maximized, c.maximized);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, RestoreWindowPositionTest,
    ::testing::Values(
        PositionCase{"FirstStartIsCentred", {}, QRect(0, 0, 853, 662), QSize(1280, 1024), QRect(140, 162, 1000, 700), false},
        PositionCase{"HalvesGoToEvenDown", {}, QRect(), QSize(1281, 1025), QRect(140, 162, 1000, 700), false},
        PositionCase{"HalvesGoToEvenUp", {}, QRect(), QSize(1283, 1027), QRect(142, 164, 1000, 700), false},
        PositionCase{"SavedBoundsKept", {"Left=10", "Top=20", "Width=800", "Height=500"}, QRect(), QSize(1280, 1024),
                     QRect(10, 20, 800, 500), false},
        PositionCase{"SavedSizeCentredWithoutPlace", {"Width=800", "Height=500"}, QRect(), QSize(1280, 1024),
                     QRect(240, 262, 800, 500), false},
        PositionCase{"WiderThanScreenFallsBack", {"Left=10", "Top=20", "Width=2000", "Height=500"}, QRect(),
                     QSize(1280, 1024), QRect(10, 20, 1000, 700), false},
        PositionCase{"HigherThanScreenFallsBack", {"Left=10", "Top=20", "Width=800", "Height=1100"}, QRect(),
                     QSize(1280, 1024), QRect(10, 20, 1000, 700), false},
        PositionCase{"NegativeLeftAndTopBecomeZero", {"Left=-50", "Top=-7"}, QRect(), QSize(1280, 1024),
                     QRect(0, 0, 1000, 700), false},
        // A default window larger than the screen is centred off-screen first, then pulled back to 0.
        PositionCase{"SmallScreen", {}, QRect(), QSize(800, 600), QRect(0, 0, 1000, 700), false},
        PositionCase{"MaximisedIgnoresSavedBounds", {"Maximized=1", "Left=10", "Top=20", "Width=640", "Height=480"},
                     QRect(30, 40, 853, 662), QSize(1280, 1024), QRect(30, 40, 853, 662), true},
        PositionCase{"MaximisedStillChecksTheSize", {"Maximized=1"}, QRect(30, 40, 1500, 662), QSize(1280, 1024),
                     QRect(30, 40, 1000, 700), true},
        PositionCase{"MaximisedStillClampsNegatives", {"Maximized=1"}, QRect(-4, -4, 853, 662), QSize(1280, 1024),
                     QRect(0, 0, 853, 662), true}),
    [](const ::testing::TestParamInfo<PositionCase> &info) { return std::string(info.param.name); });

// The result is (total - part) / 2 with halves rounded to even: 799 gives -201 / 2 = -100.5, so
// -100; 797 gives -101.5, so -102; (3 - 0) / 2 = 1.5 gives 2. It goes negative when the part is
// larger than the total, which RestoreWindowPosition then clamps to 0.
TEST(CentredOffset, RoundsHalvesToEven)
{
    const struct
    {
        int total, part, expected;
    } cases[] = {{1280, 1000, 140}, {1281, 1000, 140}, {1283, 1000, 142}, {1000, 1000, 0},
                 {800, 1000, -100}, {799, 1000, -100}, {797, 1000, -102}, {1, 0, 0}, {3, 0, 2}};
    for (const auto &c : cases)
        EXPECT_EQ(CentredOffset(c.total, c.part), c.expected) << c.total << " - " << c.part;
}

// Values are written as plain decimal strings, "900" and "0" for false, and restoring them on a
// screen that fits gives back the same bounds; a maximized save restores as maximized.
TEST(SaveWindowPosition, RoundTripsThroughTheStore)
{
    SettingsStore store;
    SaveWindowPosition(store, QRect(12, 34, 900, 650), false);
    EXPECT_EQ(store.readString(QStringLiteral("Application Position"), QStringLiteral("Width"), {}), QStringLiteral("900"));
    EXPECT_EQ(store.readString(QStringLiteral("Application Position"), QStringLiteral("Maximized"), {}), QStringLiteral("0"));
    const WindowPlacement back = RestoreWindowPosition(store, QRect(), QSize(1280, 1024));
    EXPECT_EQ(back.bounds, QRect(12, 34, 900, 650));
    EXPECT_FALSE(back.maximized);

    SaveWindowPosition(store, QRect(0, 0, 1280, 1000), true);
    EXPECT_TRUE(RestoreWindowPosition(store, QRect(), QSize(1280, 1024)).maximized);
}
