#pragma once
#include <QString>

struct ItemRecord;
struct SharedState;

// Where the commands find an item's stored copy (the preview's rules): working folder + caption, or, while
// copies are zipped, the copy unpacked into the temp folder. A caption that is no plain file name (empty,
// "." or "..", a separator, the settings folder's name) has no stored copy.
bool IsStoredCopyName(const QString &caption);

// The folder that holds the item's usable copy now: with "ZipFolder" on, a zipped copy is unpacked into the
// temp folder first (a folder item's archive into temp folder + caption) and the temp folder is returned;
// otherwise the working folder. Throws IoError when unpacking fails.
QString PrepareStoredCopy(SharedState &state, const ItemRecord &item);
