#pragma once
#include <QString>
#include <QStringList>

struct SharedState;

// Files and folders as items: a copy in the working folder (plain, or zipped as N + "-File.zip" /
// N + "-Folder.zip" while "ZipFolder" is on), older copies of a file stored again from the same place kept
// in the versions folder as k + ";" + N, and numbered names for equal names from other folders.

// Stores the file or folder at path. Returns true when it was stored (as a new item or over the copy of
// the same source), when it is the program's own copy-back, or when it no longer exists and no item has
// its name; false when it was refused (settings, limits, the size question, the program's own folders).
// The path is normalised first; the root, paths whose last part is no plain name and anything inside the
// working or settings folder are refused before anything is copied. The copy is named after the last part
// without its control characters, and that name is the item's caption. A name changed on the way (control
// characters left out, bytes that were no text replaced) may equal another file's: when an item has that
// name, it gets a numbered name of its own, never the other file's copy. The same source stored again is
// recognised by the folder part of an item's content. The found or new item is current. Errors of the
// file system propagate as IoError; a copy or save that fails leaves neither an item nor anything the
// failed step made (what was there before stays).
bool StoreFileOrFolder(SharedState &state, const QString &path);
// The same for a file the caller has opened and checked itself (the shell watcher): path names it (its
// caption and source folder), while its type, its size and the bytes copied come from fd alone, so that a
// link or another file put at path after the check is never read. The copy keeps the file's holes.
bool StoreOpenedFile(SharedState &state, const QString &path, int fd);
// Files dropped on the main window: stores each path in order and touches the current item when the last
// one was stored (the results for the others do not count). Marks the hot-key menu for rebuilding.
// Returns whether the last path was stored. Errors propagate and end the drop there.
bool StoreDroppedPaths(SharedState &state, const QStringList &paths);
