#pragma once
#include <QImage>
#include <QString>

struct SharedState;

// The item icon list (SharedState::itemIcons): images 0..6 are the built-in kind icons, and every file
// or image item with an icon of its own appends one more. An item's ContentType is its icon's index. The
// list is saved whole as settings folder + "Icons.stm" whenever it grows.

// The built-in icon of a kind (0..6), 24 x 24.
QImage BuiltInKindIcon(int kind);
// Empties the list down to the seven built-in icons; the views' entry list starts again too.
void ResetItemIcons(SharedState &state);
// A picture stretched over the whole 24 x 24 cell (the aspect ratio is not kept), on a transparent ground.
QImage MakeThumbnail(const QImage &picture);
// Appends the icon for path and returns its index: a thumbnail for a picture file (by its extension,
// case-sensitive), else the file type's icon from the icon theme, else AddShellIconForExtension. A picture
// that cannot be loaded gives 1. An empty path only brings the entry list up to the list's length (saving
// "Icons.stm" when they differed) and returns 0, or 1 when the entry list was not empty.
int AddItemIcon(SharedState &state, const QString &path);
// Appends the icon of the path's extension (the file need not exist) and returns its index; 1 (the
// generic file icon) when the theme knows no icon for it.
int AddShellIconForExtension(SharedState &state, const QString &path);
// Loads "Icons.stm" into the list, or rebuilds the list from the stored copies when the file is missing.
// A damaged file is moved aside as "Icons.corrupt-<yyyyMMdd-HHmmss>.stm", the user is told, and the list
// is rebuilt. Run after each load of the repository.
void LoadItemIcons(SharedState &state);
// Writes the whole list to "Icons.stm". Throws IoError.
void SaveItemIcons(const SharedState &state);
