#pragma once
#include "core/repository/ItemTable.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

struct SharedState;

// The two item fields that hold a reminder: WithReminder is 4 while the reminder is on and 0 when it is
// off (the program writes no other value); ReminderDate is the moment, kept when the reminder goes off so
// that setting it again proposes the same moment.
namespace Reminder {
constexpr int On = 4;
constexpr int Off = 0;
// What a new reminder proposes when the item never had one.
constexpr int DefaultLeadMinutes = 10;
// The choices of the reminder window's Snooze button, in minutes.
constexpr int SnoozeChoices[] = {5, 10, 15, 30, 60};
}

// True when the item's reminder is on (WithReminder 4), whatever its date.
bool ReminderIsOn(const ItemRecord &item);
// The moment of an item's reminder: none while the reminder is off or its date is null, 0 or not a date.
std::optional<QDateTime> ReminderMoment(const ItemRecord &item);
// The same as a day count, without a conversion (for the scheduler, which reads every item at a load).
std::optional<double> ReminderDays(const ItemRecord &item);
// The moment the reminder dialog proposes: the item's ReminderDate when it is set (not null, not 0),
// else now + 10 minutes.
QDateTime ProposedReminderMoment(const ItemRecord &item, const QDateTime &now);

// The Reminder cell's hint: "No reminder for this item" (translated) while there is none (off, or a date
// that is null, 0 or no date); otherwise the
// date in the system's short date and long time format and, in brackets, the minutes between now and
// then (absolute, ",0.00") and "minute(s) remaining" (translated).
QString ReminderHint(const SharedState &state, const ItemRecord &item, const QDateTime &now);
// The same with the translations already made, for a given locale.
QString ReminderHintText(const ItemRecord &item, const QDateTime &now, const QLocale &locale,
                         const QString &noReminderText, const QString &remainingText);
// The caption of a group row of the list grouped by Reminder: "Reminder: Yes" for the value 4, else
// "Reminder: No", each word translated.
QString ReminderGroupCaption(const SharedState &state, const QVariant &withReminder);
// The due text of every entry in the reminder window: "Now", translated.
QString ReminderDueText(const SharedState &state);
