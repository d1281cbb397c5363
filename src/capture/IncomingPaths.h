#pragma once
#include <QString>

struct Folders;

// Paths that arrive from outside (the clipboard's file list, a drop, a shell notice) before anything is
// copied or deleted because of them.

// The path in its normal form: absolute, "." and ".." resolved, no doubled or trailing "/". Empty when it
// is relative, the file-system root, or its last part is no plain name (empty, "." or ".."), so that the
// name a copy is stored under can never point at the working folder or above it.
QString NormalIncomingPath(const QString &path);

// True when path is the working folder or the settings folder or lies inside one of them, also through a
// link: these are the program's own stored copies and data, never taken as a new file or folder item.
bool IsInsideOwnFolders(const Folders &folders, const QString &path);

// The name a copy of a file or folder called name is stored under: name without its control characters
// and line or paragraph separators (a caption is one line, and a stored copy is found by its caption).
// Empty when what is left is no stored-copy name ("", "." or "..", the settings folder's name).
QString StoredNameFor(const QString &name);
