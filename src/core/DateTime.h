#pragma once
#include <QDateTime>

// Date-times are kept as day counts: days since 1899-12-30 00:00 local time, the fraction being the time
// of day. These are the only conversions between that form and QDateTime.
namespace DayTime {
double fromDateTime(const QDateTime &dt);
// An invalid QDateTime for a count that is not finite or lies beyond a billion days.
QDateTime toDateTime(double days);
// Day number of the local midnight that starts the given day count's day.
double startOfDay(double days);
}
