#pragma once
#include <QString>

struct SharedState;

// Deletes the oldest unprotected items (and their stored copies) until the item count is below
// "LimitItems" and the working folder is at most "LimitKB"; runs before every append.
void EnforceLimits(SharedState &state);
// Deletes unprotected items last used before the start of the day "OlderThanDays" days ago; runs at start.
// Saves the repository once when something was deleted.
void PurgeOldItems(SharedState &state);
// Deletes the stored copy of an item of the given kind in every form there is (plain file or folder tree,
// and its zip), whatever "ZipFolder" says now. A caption that is not a plain name, or that names the
// settings folder, deletes nothing.
void DeleteItemFiles(SharedState &state, int kind, const QString &caption);
