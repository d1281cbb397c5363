#pragma once
#include <QList>
#include <QString>

class IDesktopLauncher;
struct ItemRecord;
struct SharedState;

// An older version of an item's stored file in the versions folder: k + ";" + caption, or the same plus
// "-File.zip" for a version of a zipped copy.
struct ItemVersion
{
    QString name; // the version file's name, as the Versions menu shows it
    QString path; // its full path
    bool zipped = false;
};

// The versions of a file-like item (kinds 1, 3 and 7 up), newest first, plain and zipped ones both; none
// for other kinds or a caption that is no plain file name.
QList<ItemVersion> ItemVersionsOf(const SharedState &state, const ItemRecord &item);

// Opens a version with the desktop's default application. A zipped version is unpacked first into its
// own folder below the temp folder, under the item's name, so that the application sees the right
// extension. Throws IoError when unpacking fails.
void OpenItemVersion(SharedState &state, IDesktopLauncher &launcher, const ItemVersion &version);
