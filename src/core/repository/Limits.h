#pragma once
#include <QString>

struct SharedState;

// Deletes the oldest unprotected items (and their stored copies) until the item count is below
// "LimitItems" and the working folder is at most "LimitKB"; runs before every append.
void EnforceLimits(SharedState &state);
// Deletes unprotected items last used before the start of the day "OlderThanDays" days ago; runs at start.
// Saves the repository once when something was deleted.
void PurgeOldItems(SharedState &state);
// Deletes the stored copy (file, zip or folder tree in the working folder) of an item of the given kind.
// A caption that could name something outside the working folder deletes nothing.
void DeleteItemFiles(SharedState &state, int kind, const QString &caption);
