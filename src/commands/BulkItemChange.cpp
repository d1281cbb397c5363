#include "BulkItemChange.h"

#include "core/SharedState.h"

void RunBulkItemChange(SharedState &state, const std::function<bool()> &work)
{
    ItemTable &table = state.items;
    bool changed = false;
    const auto saveOnce = [&] {
        if (!changed)
            return;
        state.UpdateHKMenu = true;
        table.afterBulkChange();
    };
    try {
        const ItemUpdateGuard viewsPaused(table);
        const ItemTableHooksSuspended noSaves(table);
        changed = work();
    } catch (...) {
        // The work reports nothing when it throws: whatever it did before is saved all the same.
        changed = true;
        saveOnce();
        throw;
    }
    saveOnce();
}

bool SetItemField(ItemTable &table, int storedRow, int field, const QVariant &value)
{
    if (storedRow < 0 || storedRow >= table.storedCount())
        return false;
    const ItemField f = ItemField(field);
    if (table.storedRecord(storedRow).values[f] == ItemTable::fitToField(f, value))
        return false;
    const int pos = table.viewPositionOfStoredRow(storedRow);
    if (pos < 0)
        return false;
    table.moveTo(pos);
    table.edit();
    table.setValue(f, value);
    table.post();
    return true;
}
