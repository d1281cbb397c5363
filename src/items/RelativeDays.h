#pragma once
#include <QDate>
#include <QString>

// The relative-date groups of the item list's Last Used column, from the oldest to the newest. A date
// falls into the first group, counted from the newest, whose start it reaches.
enum class DateGroup : int {
    None = -1, // no date
    Older = 0,
    EarlierThisYear,
    LastMonth,
    EarlierThisMonth,
    LastWeek,
    EarlierThisWeek,
    Yesterday,
    Today,
    Later, // after today (a clock that was set back)
};

// Sorts day counts (days since 1899-12-30, local time) into DateGroup relative to one day, "today". The
// bounds are computed once, so sorting a whole table costs a few comparisons per item.
class RelativeDays
{
public:
    RelativeDays(const QDate &today, Qt::DayOfWeek firstDayOfWeek);

    QDate today() const { return m_today; }
    // A day count that is not a number gives None.
    DateGroup groupOf(double dayCount) const;
    // The group's English caption ("Today", "Earlier this Week", ...), to be translated when shown.
    static QString caption(DateGroup group);

private:
    QDate m_today;
    double m_tomorrow;
    double m_todayStart;
    double m_yesterday;
    double m_weekStart;
    double m_lastWeekStart;
    double m_monthStart;
    double m_lastMonthStart;
    double m_yearStart;
};
