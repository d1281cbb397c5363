/*
 * Checks DateRanges, which is built from a today date and a first day of the week and tells
 * whether a DayTime value falls inside a named range. The parameterised cases probe each range
 * just inside and just outside its edges, covering both past and future ranges. A second test
 * covers a Sunday week start, a last-month range that crosses into the previous year, NaN as no
 * date, and the round trip of range keys kept in the saved layout.
 */
#include "core/DateTime.h"
#include "items/DateRanges.h"

#include <gtest/gtest.h>

namespace {
// The default hour of noon tests the day itself. Cases that pass hour 0 or 23 probe the first and
// last hours of a day.
double at(int year, int month, int day, int hour = 12)
{
    return DayTime::fromDateTime(QDateTime(QDate(year, month, day), QTime(hour, 0)));
}

// One probe: a range, a day value, and whether that day must lie inside the range.
struct RangeCase
{
    DateRange range;
    double day;
    bool inside;
};

// Today is Wednesday 18 March 2026; weeks start on Monday (16 March).
class RangeCases : public ::testing::TestWithParam<RangeCase>
{
};

TEST_P(RangeCases, EachRangeHoldsItsDaysOnly)
{
    // Today is a Wednesday and weeks start on Monday. This week therefore runs from the Monday two
    // days back to the Sunday four days ahead, and last week is the seven days before that Monday.
    const DateRanges ranges(QDate(2026, 3, 18), Qt::Monday);
    const RangeCase &c = GetParam();
    // On failure, prints the range's caption and the probed date-time.
    EXPECT_EQ(ranges.contains(c.range, c.day), c.inside)
        << DateRanges::caption(c.range).toStdString() << " " << DayTime::toDateTime(c.day).toString().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RangeCases,
    ::testing::Values(
        RangeCase{DateRange::Today, at(2026, 3, 18, 0), true}, RangeCase{DateRange::Today, at(2026, 3, 18, 23), true},
        RangeCase{DateRange::Today, at(2026, 3, 17, 23), false}, RangeCase{DateRange::Today, at(2026, 3, 19, 0), false},
        RangeCase{DateRange::Yesterday, at(2026, 3, 17), true}, RangeCase{DateRange::Yesterday, at(2026, 3, 18), false},
        RangeCase{DateRange::ThisWeek, at(2026, 3, 16, 0), true}, RangeCase{DateRange::ThisWeek, at(2026, 3, 22, 23), true},
        RangeCase{DateRange::ThisWeek, at(2026, 3, 15), false}, RangeCase{DateRange::LastWeek, at(2026, 3, 9), true},
        RangeCase{DateRange::LastWeek, at(2026, 3, 15, 23), true}, RangeCase{DateRange::LastWeek, at(2026, 3, 16), false},
        RangeCase{DateRange::Last7Days, at(2026, 3, 12), true}, RangeCase{DateRange::Last7Days, at(2026, 3, 11), false},
        RangeCase{DateRange::ThisMonth, at(2026, 3, 1, 0), true}, RangeCase{DateRange::ThisMonth, at(2026, 2, 28, 23), false},
        RangeCase{DateRange::LastMonth, at(2026, 2, 1), true}, RangeCase{DateRange::LastMonth, at(2026, 3, 1), false},
        RangeCase{DateRange::Last30Days, at(2026, 2, 17), true}, RangeCase{DateRange::Last30Days, at(2026, 2, 16), false},
        RangeCase{DateRange::ThisYear, at(2026, 1, 1, 0), true}, RangeCase{DateRange::LastYear, at(2025, 12, 31, 23), true},
        RangeCase{DateRange::LastYear, at(2024, 12, 31), false}, RangeCase{DateRange::InPast, at(1990, 1, 1), true},
        RangeCase{DateRange::InPast, at(2026, 3, 18, 0), false},
        // The future, for a clock that was set back or dates ahead.
        RangeCase{DateRange::Tomorrow, at(2026, 3, 19), true}, RangeCase{DateRange::Tomorrow, at(2026, 3, 20), false},
        RangeCase{DateRange::NextWeek, at(2026, 3, 23, 0), true}, RangeCase{DateRange::NextWeek, at(2026, 3, 29, 23), true},
        RangeCase{DateRange::NextWeek, at(2026, 3, 30), false}, RangeCase{DateRange::Next7Days, at(2026, 3, 25), true},
        RangeCase{DateRange::Next7Days, at(2026, 3, 26), false}, RangeCase{DateRange::NextMonth, at(2026, 4, 30), true},
        RangeCase{DateRange::NextYear, at(2027, 6, 1), true}, RangeCase{DateRange::InFuture, at(2026, 3, 19, 0), true},
        RangeCase{DateRange::InFuture, at(2026, 3, 18, 23), false}));

TEST(DateRanges, WeeksFollowTheLocalesFirstDayAndNoDateIsInNoRange)
{
    // Weeks from Sunday: Sunday 15 March is this week, Saturday 14 March last week.
    const DateRanges sunday(QDate(2026, 3, 18), Qt::Sunday);
    // With Sunday as the first day, the Sunday three days back opens this week and the Saturday
    // before it closes last week.
    EXPECT_TRUE(sunday.contains(DateRange::ThisWeek, at(2026, 3, 15)));
    EXPECT_TRUE(sunday.contains(DateRange::LastWeek, at(2026, 3, 14)));
    // January: last month is December of the year before.
    const DateRanges january(QDate(2026, 1, 5), Qt::Monday);
    EXPECT_TRUE(january.contains(DateRange::LastMonth, at(2025, 12, 15)));
    // A NaN day stands for no date and lies in no range, not even InPast.
    EXPECT_FALSE(january.contains(DateRange::InPast, std::numeric_limits<double>::quiet_NaN()));
    // Keys for the saved layout name every range once and come back.
    for (DateRange r : DateRanges::all())
        EXPECT_EQ(DateRanges::fromKey(DateRanges::key(r)), r);
    EXPECT_FALSE(DateRanges::fromKey(QStringLiteral("someday")).has_value());
}
}
