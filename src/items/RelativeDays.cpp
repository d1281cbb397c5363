/*
 * Computes once, for one reference day, the day counts at which each relative-date group starts.
 * groupOf then files any day count by comparing it with those starts from the newest down, and
 * caption gives each group's fixed English name.
 */
#include "RelativeDays.h"

#include "core/DateTime.h"

#include <cmath>

namespace {
// The day count at local midnight of date, on the same scale that groupOf compares against.
double dayStart(const QDate &date)
{
    return DayTime::fromDateTime(date.startOfDay());
}
}

RelativeDays::RelativeDays(const QDate &today, Qt::DayOfWeek firstDayOfWeek) : m_today(today)
{
    // Days since the week began; the +7 keeps the remainder non-negative. For a Wednesday (3) with
    // weeks from Monday (1), (3-1+7)%7 = 2, so the week began Monday. With weeks from Sunday (7),
    // (3-7+7)%7 = 3.
    const int back = (today.dayOfWeek() - int(firstDayOfWeek) + 7) % 7;
    const QDate weekStart = today.addDays(-back);
    m_tomorrow = dayStart(today.addDays(1));
    m_todayStart = dayStart(today);
    m_yesterday = dayStart(today.addDays(-1));
    m_weekStart = dayStart(weekStart);
    m_lastWeekStart = dayStart(weekStart.addDays(-7));
    m_monthStart = dayStart(QDate(today.year(), today.month(), 1));
    // Stepping back from the first of the month keeps the day valid, and a January today gives the
    // previous December.
    m_lastMonthStart = dayStart(QDate(today.year(), today.month(), 1).addMonths(-1));
    m_yearStart = dayStart(QDate(today.year(), 1, 1));
}

DateGroup RelativeDays::groupOf(double dayCount) const
{
    // NaN and infinities are caught first, since NaN compares false against every bound.
    if (!std::isfinite(dayCount))
        return DateGroup::None;
    if (dayCount >= m_tomorrow)
        return DateGroup::Later;
    if (dayCount >= m_todayStart)
        return DateGroup::Today;
    if (dayCount >= m_yesterday)
        return DateGroup::Yesterday;
    // Bounds may coincide or overlap; on the first day of a week the week start equals today's
    // start, so the first check that passes decides.
    if (dayCount >= m_weekStart)
        return DateGroup::EarlierThisWeek;
    if (dayCount >= m_lastWeekStart)
        return DateGroup::LastWeek;
    if (dayCount >= m_monthStart)
        return DateGroup::EarlierThisMonth;
    if (dayCount >= m_lastMonthStart)
        return DateGroup::LastMonth;
    if (dayCount >= m_yearStart)
        return DateGroup::EarlierThisYear;
    return DateGroup::Older;
}

QString RelativeDays::caption(DateGroup group)
{
    switch (group) {
    case DateGroup::None:
        return QStringLiteral("None");
    case DateGroup::Older:
        return QStringLiteral("Older");
    case DateGroup::EarlierThisYear:
        return QStringLiteral("Earlier this Year");
    case DateGroup::LastMonth:
        return QStringLiteral("Last Month");
    case DateGroup::EarlierThisMonth:
        return QStringLiteral("Earlier this Month");
    case DateGroup::LastWeek:
        return QStringLiteral("Last Week");
    case DateGroup::EarlierThisWeek:
        return QStringLiteral("Earlier this Week");
    case DateGroup::Yesterday:
        return QStringLiteral("Yesterday");
    case DateGroup::Today:
        return QStringLiteral("Today");
    case DateGroup::Later:
        return QStringLiteral("Later");
    }
    return {};
}
