#include "reminders/ReminderActions.h"

#include "core/DateTime.h"
#include "core/SharedState.h"
#include "reminders/ReminderRules.h"

namespace {
// Writes the reminder fields of the item at a stored row in one post; a null moment keeps ReminderDate.
bool writeReminder(SharedState &state, int storedRow, int withReminder, const std::optional<QDateTime> &moment)
{
    ItemTable &table = state.items;
    if (storedRow < 0 || storedRow >= table.storedCount())
        return false;
    const ItemRecord &item = table.storedRecord(storedRow);
    const bool sameFlag = item.values[fWithReminder].isValid() && item.values[fWithReminder].toInt() == withReminder;
    if (sameFlag && !moment)
        return true;
    ItemFieldValues values{{fWithReminder, withReminder}};
    if (moment)
        values.insert(values.begin(), {fReminderDate, DayTime::fromDateTime(*moment)});
    return table.updateItem(item.values[fID].toInt(), values);
}
}

ReminderToggleResult ToggleReminder(SharedState &state, int storedRow, const AskReminderMoment &ask)
{
    ItemTable &table = state.items;
    if (storedRow < 0 || storedRow >= table.storedCount())
        return ReminderToggleResult::NoItem;
    const ItemRecord &item = table.storedRecord(storedRow);
    if (ReminderIsOn(item)) {
        writeReminder(state, storedRow, Reminder::Off, std::nullopt);
        return ReminderToggleResult::Cancelled;
    }
    const int id = item.values[fID].toInt();
    const std::optional<QDateTime> chosen = ask(ProposedReminderMoment(item, state.now()));
    // The question may have let events run: find the item again.
    const int row = table.storedRowOfId(id);
    if (row < 0)
        return ReminderToggleResult::NoItem;
    if (!chosen || !chosen->isValid()) {
        writeReminder(state, row, Reminder::Off, std::nullopt);
        return ReminderToggleResult::NotSet;
    }
    writeReminder(state, row, Reminder::On, *chosen);
    return ReminderToggleResult::Set;
}

bool DismissReminder(SharedState &state, int id)
{
    return writeReminder(state, state.items.storedRowOfId(id), Reminder::Off, std::nullopt);
}

bool SnoozeReminder(SharedState &state, int id, int minutes)
{
    return writeReminder(state, state.items.storedRowOfId(id), Reminder::On, state.now().addSecs(qint64(minutes) * 60));
}
