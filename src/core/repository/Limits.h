#pragma once
#include <QString>

#include "core/storedcopies/StoredCopies.h" // DeleteItemFiles, which the limits apply

struct SharedState;

// Deletes the oldest unprotected items (and their stored copies) until the item count is below
// "LimitItems" and the working folder is at most "LimitKB"; runs before every append.
void EnforceLimits(SharedState &state);
// Deletes unprotected items last used before the start of the day "OlderThanDays" days ago; runs at start.
// Saves the repository once when something was deleted.
void PurgeOldItems(SharedState &state);
