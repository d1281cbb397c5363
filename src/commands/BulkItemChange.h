#pragma once
#include <QVariant>

#include <functional>

class ItemTable;
struct SharedState;

// Runs work that changes many records with the views paused and the table's save hooks off, then saves
// the repository once (the table's after-change hook) when work reports a change, also when work throws
// half-way, so that what was done is never left unsaved. The hot-key menu is marked for rebuilding then.
void RunBulkItemChange(SharedState &state, const std::function<bool()> &work);

// Sets one field of the record at a stored row to value (through edit and post); false when the record is
// gone or already holds value.
bool SetItemField(ItemTable &table, int storedRow, int field, const QVariant &value);
