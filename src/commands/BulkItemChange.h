#pragma once
#include <QVariant>

#include <functional>

class ItemTable;
struct SharedState;

// Runs work that changes many records with the views paused and the table's save hooks off, then saves
// the repository once (the table's after-change hook) when anything changed, also when work throws
// half-way, so that what was done is never left unsaved. The quick-access lists follow through the table's
// change signal.
void RunBulkItemChange(SharedState &state, const std::function<bool()> &work);

// Sets one field of the item with that ID to value (one update); false when the item is gone or already
// holds value.
bool SetItemField(ItemTable &table, int id, int field, const QVariant &value);
