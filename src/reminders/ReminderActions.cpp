/*
 * Turns the reminder commands into updates of an item's WithReminder flag and ReminderDate, all
 * made through writeReminder.
 */
#include "reminders/ReminderActions.h"

#include "core/DateTime.h"
#include "core/SharedState.h"
#include "reminders/ReminderRules.h"

namespace {
// Writes the reminder fields of the item with that ID in one update; a null moment keeps ReminderDate.
bool writeReminder(SharedState &state, int id, int withReminder, const std::optional<QDateTime> &moment)
{
    const ItemRecord *item = state.items.record(id);
    if (!item)
        return false;
    const bool sameFlag = item->values[fWithReminder].isValid() && item->values[fWithReminder].toInt() == withReminder;
    // With the flag already as wanted and no new moment, nothing is written and no save happens; a
    // missing flag value counts as different.
    if (sameFlag && !moment)
        return true;
    ItemFieldValues values{{fWithReminder, withReminder}};
    // ReminderDate goes into the same single updateItem call, ahead of the flag.
    if (moment)
        values.insert(values.begin(), {fReminderDate, DayTime::fromDateTime(*moment)});
    return state.items.updateItem(id, values);
}
}

ReminderToggleResult ToggleReminder(SharedState &state, int id, const AskReminderMoment &ask)
{
    const ItemRecord *item = state.items.record(id);
    if (!item)
        return ReminderToggleResult::NoItem;
    if (ReminderIsOn(*item)) {
        // writeReminder's result is not used; Cancelled means a reminder that was on is now off.
        writeReminder(state, id, Reminder::Off, std::nullopt);
        return ReminderToggleResult::Cancelled;
    }
    const std::optional<QDateTime> chosen = ask(ProposedReminderMoment(*item, state.now()));
    // The question may have let events run: the item may be gone.
    if (!state.items.contains(id))
        return ReminderToggleResult::NoItem;
    // An invalid moment counts as a cancel. When the flag already holds Off, writeReminder writes
    // nothing and ReminderDate stays.
    if (!chosen || !chosen->isValid()) {
        writeReminder(state, id, Reminder::Off, std::nullopt);
        return ReminderToggleResult::NotSet;
    }
    writeReminder(state, id, Reminder::On, *chosen);
    return ReminderToggleResult::Set;
}

bool DismissReminder(SharedState &state, int id)
{
    return writeReminder(state, id, Reminder::Off, std::nullopt);
}

bool SnoozeReminder(SharedState &state, int id, int minutes)
{
    // Widened to qint64 before multiplying so a large minute count cannot overflow int; 10 minutes
    // gives now + 600 seconds.
    return writeReminder(state, id, Reminder::On, state.now().addSecs(qint64(minutes) * 60));
}
