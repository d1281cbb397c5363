/*
 * Turns each relative date range into a half-open span of day counts for one fixed today, so that
 * testing an item costs two comparisons. The Names table is the one list of ranges: the
 * constructor, all(), caption() and key() walk or index it, which relies on its rows following the
 * enum's order.
 */
#include "DateRanges.h"

#include "core/DateTime.h"

#include <cmath>
#include <limits>

namespace {
double dayStart(const QDate &date)
{
    return DayTime::fromDateTime(date.startOfDay());
}

struct RangeName
{
    DateRange range;
    const char *caption;
    const char *key;
};

constexpr RangeName Names[] = {
    {DateRange::Today, "Today", "today"},
    {DateRange::Yesterday, "Yesterday", "yesterday"},
    {DateRange::ThisWeek, "This week", "thisWeek"},
    {DateRange::LastWeek, "Last week", "lastWeek"},
    {DateRange::Last7Days, "Last 7 days", "last7Days"},
    {DateRange::ThisMonth, "This month", "thisMonth"},
    {DateRange::LastMonth, "Last month", "lastMonth"},
    {DateRange::Last30Days, "Last 30 days", "last30Days"},
    {DateRange::ThisYear, "This year", "thisYear"},
    {DateRange::LastYear, "Last year", "lastYear"},
    {DateRange::InPast, "In the past", "inPast"},
    {DateRange::Tomorrow, "Tomorrow", "tomorrow"},
    {DateRange::NextWeek, "Next week", "nextWeek"},
    {DateRange::Next7Days, "Next 7 days", "next7Days"},
    {DateRange::NextMonth, "Next month", "nextMonth"},
    {DateRange::Next30Days, "Next 30 days", "next30Days"},
    {DateRange::NextYear, "Next year", "nextYear"},
    {DateRange::InFuture, "In the future", "inFuture"},
};
}

DateRanges::DateRanges(const QDate &today, Qt::DayOfWeek firstDayOfWeek) : m_today(today)
{
    // Steps back to the nearest first day of the week, today included. Example: today a Wednesday
    // (3) with weeks starting Monday (1) gives (3 - 1 + 7) % 7 = 2 days back; with weeks starting
    // Sunday (7) it gives (3 - 7 + 7) % 7 = 3.
    m_weekStart = today.addDays(-((today.dayOfWeek() - int(firstDayOfWeek) + 7) % 7));
    // Bounds computed once: a filter tests every item against them.
    for (const RangeName &n : Names)
        m_spans.push_back(span(n.range));
}

DateRanges::Span DateRanges::span(DateRange range) const
{
    constexpr double Far = std::numeric_limits<double>::infinity();
    const QDate t = m_today;
    // Month and year arithmetic starts from the first day, so addMonths never clamps a day such as
    // the 31st into a shorter month.
    const QDate month(t.year(), t.month(), 1);
    const QDate year(t.year(), 1, 1);
    switch (range) {
    case DateRange::Today:
        return {dayStart(t), dayStart(t.addDays(1))};
    case DateRange::Yesterday:
        return {dayStart(t.addDays(-1)), dayStart(t)};
    case DateRange::ThisWeek:
        return {dayStart(m_weekStart), dayStart(m_weekStart.addDays(7))};
    case DateRange::LastWeek:
        return {dayStart(m_weekStart.addDays(-7)), dayStart(m_weekStart)};
    case DateRange::Last7Days:
        // Six days back to the start of tomorrow makes seven whole days, today included;
        // Last30Days uses 29 in the same way.
        return {dayStart(t.addDays(-6)), dayStart(t.addDays(1))};
    case DateRange::ThisMonth:
        return {dayStart(month), dayStart(month.addMonths(1))};
    case DateRange::LastMonth:
        return {dayStart(month.addMonths(-1)), dayStart(month)};
    case DateRange::Last30Days:
        return {dayStart(t.addDays(-29)), dayStart(t.addDays(1))};
    case DateRange::ThisYear:
        return {dayStart(year), dayStart(year.addYears(1))};
    case DateRange::LastYear:
        return {dayStart(year.addYears(-1)), dayStart(year)};
    case DateRange::InPast:
        // An infinite lower bound leaves the range open toward the past; InFuture uses an infinite
        // upper bound the same way.
        return {-Far, dayStart(t)};
    case DateRange::Tomorrow:
        return {dayStart(t.addDays(1)), dayStart(t.addDays(2))};
    case DateRange::NextWeek:
        return {dayStart(m_weekStart.addDays(7)), dayStart(m_weekStart.addDays(14))};
    case DateRange::Next7Days:
        return {dayStart(t.addDays(1)), dayStart(t.addDays(8))};
    case DateRange::NextMonth:
        return {dayStart(month.addMonths(1)), dayStart(month.addMonths(2))};
    case DateRange::Next30Days:
        return {dayStart(t.addDays(1)), dayStart(t.addDays(31))};
    case DateRange::NextYear:
        return {dayStart(year.addYears(1)), dayStart(year.addYears(2))};
    case DateRange::InFuture:
        return {dayStart(t.addDays(1)), Far};
    }
    // Reached only for a value outside the enum; an empty span contains no day.
    return {0, 0};
}

bool DateRanges::contains(DateRange range, double dayCount) const
{
    // NaN fails both comparisons anyway, but infinities would match InPast or InFuture, so any
    // non-finite count is refused.
    if (!std::isfinite(dayCount))
        return false;
    const Span &s = m_spans[size_t(range)];
    return dayCount >= s.from && dayCount < s.to;
}

const std::vector<DateRange> &DateRanges::all()
{
    static const std::vector<DateRange> ranges = [] {
        std::vector<DateRange> r;
        for (const RangeName &n : Names)
            r.push_back(n.range);
        return r;
    }();
    return ranges;
}

QString DateRanges::caption(DateRange range)
{
    return QLatin1String(Names[int(range)].caption);
}

QString DateRanges::key(DateRange range)
{
    return QLatin1String(Names[int(range)].key);
}

std::optional<DateRange> DateRanges::fromKey(const QString &key)
{
    // A linear search over the table; an unknown key yields nullopt.
    for (const RangeName &n : Names)
        if (key == QLatin1String(n.key))
            return n.range;
    return std::nullopt;
}
