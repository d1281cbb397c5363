#pragma once
#include <QDate>
#include <QString>

#include <optional>
#include <vector>

// The relative date ranges a date column's filter offers, past and future, counted from today in local
// time. Weeks start on the locale's first day of the week.
enum class DateRange : int {
    Today,
    Yesterday,
    ThisWeek,
    LastWeek,
    Last7Days, // today and the six days before it
    ThisMonth,
    LastMonth,
    Last30Days, // today and the 29 days before it
    ThisYear,
    LastYear,
    InPast, // before today
    Tomorrow,
    NextWeek,
    Next7Days, // tomorrow and the six days after it
    NextMonth,
    Next30Days,
    NextYear,
    InFuture, // after today
};

// Each range as a span of day counts (days since 1899-12-30, local time), computed once for one day.
class DateRanges
{
public:
    DateRanges(const QDate &today, Qt::DayOfWeek firstDayOfWeek);

    QDate today() const { return m_today; }
    // A day count that is not a number (no date) lies in no range.
    bool contains(DateRange range, double dayCount) const;

    // Every range in the order a filter list shows them.
    static const std::vector<DateRange> &all();
    // The English caption ("Today", "Next week"), translated where shown.
    static QString caption(DateRange range);
    // The name a saved layout keeps ("today", "nextWeek").
    static QString key(DateRange range);
    static std::optional<DateRange> fromKey(const QString &key);

private:
    struct Span
    {
        double from; // inclusive
        double to;   // exclusive
    };
    Span span(DateRange range) const;

    QDate m_today;
    QDate m_weekStart;
    std::vector<Span> m_spans; // by DateRange

};
