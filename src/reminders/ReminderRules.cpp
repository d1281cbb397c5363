#include "reminders/ReminderRules.h"

#include "core/DateTime.h"
#include "core/SharedState.h"
#include "core/settings/Translation.h"

#include <QLocale>

#include <cmath>

bool ReminderIsOn(const ItemRecord &item)
{
    return !item.values.isNull(fWithReminder) && int(item.values.number(fWithReminder)) == Reminder::On;
}

namespace {
// ReminderDate as a moment: none when null, 0 (never set) or not a date.
std::optional<QDateTime> storedMoment(const ItemRecord &item)
{
    const QVariant &value = item.values[fReminderDate];
    if (!value.isValid() || value.toDouble() == 0)
        return std::nullopt;
    const QDateTime moment = DayTime::toDateTime(value.toDouble());
    if (!moment.isValid())
        return std::nullopt;
    return moment;
}

// The system's long time format without a time zone name: the hint shows local times only.
QString longTimeFormat(const QLocale &locale)
{
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return format.trimmed();
}
}

std::optional<double> ReminderDays(const ItemRecord &item)
{
    if (!ReminderIsOn(item))
        return std::nullopt;
    if (item.values.isNull(fReminderDate))
        return std::nullopt;
    const double days = item.values.number(fReminderDate);
    // The range DayTime::toDateTime turns into a date.
    if (days == 0 || !std::isfinite(days) || std::abs(days) > 1e9)
        return std::nullopt;
    return days;
}

std::optional<QDateTime> ReminderMoment(const ItemRecord &item)
{
    if (!ReminderIsOn(item))
        return std::nullopt;
    return storedMoment(item);
}

QDateTime ProposedReminderMoment(const ItemRecord &item, const QDateTime &now)
{
    if (const std::optional<QDateTime> moment = storedMoment(item))
        return *moment;
    return now.addSecs(Reminder::DefaultLeadMinutes * 60);
}

QString ReminderHintText(const ItemRecord &item, const QDateTime &now, const QLocale &locale,
                         const QString &noReminderText, const QString &remainingText)
{
    // A date of 0 means "never set", like null: such a reminder never fires, so the hint says there is none.
    const std::optional<QDateTime> moment = ReminderMoment(item);
    if (!moment)
        return noReminderText;
    const double minutes = std::abs(double(now.msecsTo(*moment))) / 60000.0;
    // ",0.00": thousands grouped, also where the locale (the C locale) would leave them out.
    QLocale numbers = locale;
    numbers.setNumberOptions(numbers.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(moment->date(), QLocale::ShortFormat) + QLatin1Char(' ')
           + locale.toString(moment->time(), longTimeFormat(locale)) + QStringLiteral(" (")
           + numbers.toString(minutes, 'f', 2) + QLatin1Char(' ') + remainingText + QLatin1Char(')');
}

QString ReminderHint(const SharedState &state, const ItemRecord &item, const QDateTime &now)
{
    return ReminderHintText(item, now, QLocale::system(), Translate(state, QStringLiteral("No reminder for this item")),
                            Translate(state, QStringLiteral("minute(s) remaining")));
}

QString ReminderGroupCaption(const SharedState &state, const QVariant &withReminder)
{
    const bool on = withReminder.isValid() && withReminder.toInt() == Reminder::On;
    return Translate(state, QStringLiteral("Reminder")) + QStringLiteral(": ")
           + Translate(state, on ? QStringLiteral("Yes") : QStringLiteral("No"));
}

QString ReminderDueText(const SharedState &state)
{
    return Translate(state, QStringLiteral("Now"));
}
