#pragma once
#include <QDateTime>

#include <functional>
#include <optional>

struct SharedState;

// Asks for a reminder's moment, proposing one; none when the person cancels.
using AskReminderMoment = std::function<std::optional<QDateTime>(const QDateTime &proposed)>;

enum class ReminderToggleResult { Cancelled, Set, NotSet, NoItem };

// The Reminder cell's toggle (and "Set/Cancel A Reminder") for the item with that ID: a reminder that
// is on goes off at once; otherwise ask proposes the item's old moment or now + 10 minutes, and OK sets
// ReminderDate and turns the reminder on. Cancelling the question leaves the reminder off and ReminderDate
// as it was. Each change is one update of the item (and so saved); IoError from the save reaches the
// caller, the change stays in memory.
ReminderToggleResult ToggleReminder(SharedState &state, int id, const AskReminderMoment &ask);

// The reminder window's outcomes, for the item with that ID; false when there is no such item.
// Dismiss turns the reminder off (ReminderDate stays); snooze moves ReminderDate to now + minutes and
// keeps the reminder on.
bool DismissReminder(SharedState &state, int id);
bool SnoozeReminder(SharedState &state, int id, int minutes);
