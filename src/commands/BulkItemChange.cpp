#include "BulkItemChange.h"

#include "core/SharedState.h"

void RunBulkItemChange(SharedState &state, const std::function<bool()> &work)
{
    // Whatever the work did before it threw is saved all the same.
    state.items.bulkChange([&] { work(); });
}

bool SetItemField(ItemTable &table, int id, int field, const QVariant &value)
{
    const ItemRecord *item = table.record(id);
    if (!item)
        return false;
    const ItemField f = ItemField(field);
    if (item->values[f] == ItemTable::fitToField(f, value))
        return false;
    return table.updateItem(id, {{f, value}});
}
