#pragma once
#include <QString>

class FolderHandle;
struct Folders;

// Moving an item's stored copy between its plain and its zipped form, and taking a copy in from another
// working folder. Nothing is ever lost or replaced: the new form is made in a staging folder of the same
// file system, checked against its source, and moved into the working folder only where no entry of that
// name stands; the old form goes only after that. A failure leaves what was there as it was (the staging
// folder is the caller's to empty). Names follow StoredCopies.h. Errors are IoError with the reason.

// The staging folder of a settings folder (made as needed, emptied of what an earlier action left).
FolderHandle OpenStagingFolder(const Folders &folders);

enum class Conversion {
    Converted,    // the copy now lies in the asked form only
    NothingToDo,  // no copy in the other form (already converted, or none at all)
    BothPresent,  // both forms lie there: left as they are (each is still found)
};
// Converts the copy of caption (a folder item's when folder) into the zipped form (toZip) or the plain one.
// The zipped form is checked entry by entry (names, sizes, CRC of a file) before the plain one goes; an
// unpacked copy is checked likewise, and an archive holding entries that cannot be unpacked safely stays.
Conversion ConvertStoredCopy(const Folders &folders, const FolderHandle &staging, const QString &caption, bool folder,
                             bool toZip);

// A stored copy in a folder other than the working folder in use, as it lies there; each name is looked
// at without following a symbolic link.
struct ForeignCopy
{
    enum class State { Present, Missing, Link, NoName } state = State::Missing;
    bool zipped = false;
    QString entry; // the name in the source folder (caption or caption + a ZIP suffix)
};
// Plain form first, then the zipped one. A link standing in either place is reported as a link and never
// followed; a caption that is no stored-copy name has no copy (NoName).
ForeignCopy FindForeignCopy(const FolderHandle &source, const QString &caption, bool folder);

// The name a copy of caption takes in the working folder: caption while no form of it (nor a link) is
// there, else for a file "<name><k><.ext>" (the extension from the last dot after the first character),
// for a folder "<caption><k>", with the smallest k >= 1 that is free. Empty for a caption that is no
// stored-copy name.
QString FreeStoredCopyName(const Folders &folders, const QString &caption, bool isFile, int startAt = 0);

struct ImportedCopy
{
    QString name;      // the stored copy's name in the working folder (the new item's caption)
    QString plainFile; // for a file: a plain copy to take its icon from (in the staging folder or the working folder)
};
// Copies the foreign copy of caption into the working folder in its form (zipOn) under a free name: a
// zipped source is unpacked and checked first. Never replaces anything: when another program takes the
// name meanwhile, the next free one is used.
ImportedCopy ImportForeignCopy(const Folders &folders, const FolderHandle &staging, const FolderHandle &source,
                               const ForeignCopy &copy, const QString &caption, bool folder, bool zipOn);
