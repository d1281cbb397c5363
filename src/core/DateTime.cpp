#include "core/DateTime.h"

#include <cmath>

namespace {
const QDate kEpoch(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;
}

namespace DayTime {

double fromDateTime(const QDateTime &dt)
{
    const QDateTime local = dt.toLocalTime();
    const double whole = kEpoch.daysTo(local.date());
    const double fraction = local.time().msecsSinceStartOfDay() / kMsPerDay;
    // Before the epoch the whole part counts backwards while the fraction still counts forwards.
    return whole >= 0 ? whole + fraction : whole - fraction;
}

QDateTime toDateTime(double days)
{
    // A day count read from outside may be anything; beyond some million years there is no date.
    if (!std::isfinite(days) || std::fabs(days) > 1e9)
        return QDateTime();
    const double whole = std::trunc(days);
    const double fraction = std::fabs(days - whole);
    const QDate date = kEpoch.addDays(static_cast<qint64>(whole));
    const int ms = static_cast<int>(std::llround(fraction * kMsPerDay));
    if (ms >= 86400000)
        return QDateTime(date.addDays(1), QTime(0, 0));
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(ms));
}

double startOfDay(double days)
{
    return std::trunc(days);
}

} // namespace DayTime
