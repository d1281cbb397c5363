#pragma once
#include <QString>

#include <sys/types.h>

// The clipboard history is the user's alone: every folder the program makes is 0700 and every file 0600,
// set explicitly so that the process's umask plays no part.
inline constexpr mode_t kOwnerFolderMode = 0700;
inline constexpr mode_t kOwnerFileMode = 0600;

// Creates path and its missing parents, each one made here 0700. Throws IoError.
void MakeOwnerFolders(const QString &path);

// Takes the group's and others' rights from folder and from everything below it (links are not followed
// and keep their own mode; the owner's rights stay as they are). For folders made by an older version or
// under a loose umask. Returns how many entries were changed; entries that cannot be changed are passed
// over. Throws nothing.
qint64 TightenToOwner(const QString &folder);
