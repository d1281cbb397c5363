#pragma once
#include <QString>

#include "core/storedcopies/StoredCopies.h"

struct ItemRecord;
struct SharedState;

// The folder that holds the item's usable copy now, by the stored-copy rules: the temp folder when a zipped
// copy was unpacked there (a folder item's archive into temp folder + caption), otherwise the working
// folder. Throws IoError when unpacking fails.
QString PrepareStoredCopy(SharedState &state, const ItemRecord &item);
