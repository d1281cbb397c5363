#include "BulkItemChange.h"

#include "core/SharedState.h"

void RunBulkItemChange(SharedState &state, const std::function<bool()> &work)
{
    bool changed = false;
    try {
        state.items.bulkChange([&] { changed = work(); });
    } catch (...) {
        // The work reports nothing when it throws: whatever it did before is saved all the same.
        state.UpdateHKMenu = true;
        throw;
    }
    if (changed)
        state.UpdateHKMenu = true;
}

bool SetItemField(ItemTable &table, int storedRow, int field, const QVariant &value)
{
    if (storedRow < 0 || storedRow >= table.storedCount())
        return false;
    const ItemField f = ItemField(field);
    const ItemRecord &item = table.storedRecord(storedRow);
    if (item.values[f] == ItemTable::fitToField(f, value))
        return false;
    return table.updateItem(item.values[fID].toInt(), {{f, value}});
}
