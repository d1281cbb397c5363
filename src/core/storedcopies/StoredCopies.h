#pragma once
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

struct Folders;
struct SharedState;

// What lies in the working folder for a file, folder or picture item, and every rule about it. For an item
// whose caption is N the copy is working folder + N (a plain file or a folder tree), or its zipped form
// N + "-File.zip" (one entry named N) / N + "-Folder.zip" (the tree's files); older copies of a file live in
// the versions folder as k + ";" + N (plus "-File.zip" for versions of zipped copies). Nothing else is
// recorded about a copy, so every feature finds it through here. Every write below the working folder is
// owner-only and never passes or writes through a symbolic link. Errors are IoError.

inline const QString kFileZipSuffix = QStringLiteral("-File.zip");
inline const QString kFolderZipSuffix = QStringLiteral("-Folder.zip");

// Whether a caption can name a stored copy: a plain entry name directly inside the working folder. Never
// empty, ".", "..", holding "/" or a control character, nor the settings folder's name (in any letter case,
// for file systems that ignore it). Any other caption has no stored copy and leads nowhere.
bool IsStoredCopyName(const QString &name);

// working folder + caption, or empty when the caption is no stored-copy name.
QString StoredCopyPath(const Folders &folders, const QString &caption);
// The zipped form's path, or empty likewise.
QString StoredZipPath(const Folders &folders, const QString &caption, bool folder);

struct StoredCopy
{
    QString path;
    bool zipped = false;
};
// The item's stored copy as it lies now. The form "ZipFolder" keeps comes first; a copy in the other form,
// stored before the setting changed, still counts.
std::optional<StoredCopy> FindStoredCopy(const Folders &folders, const QString &caption, bool folder, bool zipOn);

// Whether any form of a stored copy named name is present (a dangling link counts).
bool StoredNameTaken(const Folders &folders, const QString &name, bool isFile);

// The folder that holds the item's usable copy now: into (made as needed) after the zipped copy was
// unpacked there (a folder item's archive into into + caption), else the working folder. A zipped copy is
// used while "ZipFolder" is on, and for file and folder items also when it is their only copy.
QString UnpackStoredCopy(const Folders &folders, const QString &caption, int kind, bool zipOn, const QString &into);
// Unpacks a zipped copy into the folder into under the caption (a file's one entry renamed to it).
// Returns the unpacked path. Throws when nothing could be unpacked.
QString UnpackStoredCopyAs(const StoredCopy &copy, const QString &caption, bool folder, const QString &into);

// Copies source in as name, zipped when zipOn. Returns what it made where nothing was before; on failure
// exactly that is taken back and the error goes on to the caller. A file the caller has opened and checked
// itself is passed as sourceFd: its bytes come from that descriptor alone, never from source's path.
QStringList CopyIntoWorkingFolder(const Folders &folders, const QString &source, bool isFile, const QString &name,
                                  bool zipOn, int sourceFd = -1);
// The same file stored again from the same place: older copies kept as versions (keep copies in all, the
// current one included; highest number moved first), then source (or sourceFd) copied over the stored copy.
void StoreNewVersion(const Folders &folders, const QString &source, const QString &name, bool zipOn, int keep,
                     int sourceFd = -1);
// The same folder stored again: its files are copied over the stored copy (others kept).
void RefreshStoredFolder(const Folders &folders, const QString &source, const QString &name, bool zipOn);
// Removes what a failed step made, newest first; never anything that was there before, never through a link.
void TakeBack(const QStringList &created) noexcept;

// The version files of the stored name in the versions folder, by number: k + ";" + name + suffix. Names
// are matched exactly, never as a wildcard.
QMap<int, QString> VersionFiles(const QString &versionsFolder, const QString &storedName, const QString &suffix);

// Deletes the stored copy of an item of the given kind in every form there is (plain file or folder tree,
// and its zip), whatever "ZipFolder" says now. A link standing there is removed, never what it points to.
// A caption that is no stored-copy name deletes nothing.
void DeleteItemFiles(SharedState &state, int kind, const QString &caption);
