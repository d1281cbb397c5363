#pragma once
#include <QString>

class ItemIconList;

// "Icons.stm": the whole item icon list in index order. Layout (big-endian): the 8 bytes "HDLYICON",
// a 32-bit format version (1), a 32-bit image count, then per image a 32-bit byte length and the image
// as PNG. Written whole and atomically.

// Throws IoError when the file cannot be written.
void SaveIconsFile(const QString &path, const ItemIconList &icons);
// Replaces images with the file's content. Returns false, leaving images unchanged, when the file is
// damaged or foreign; throws IoError when it cannot be read at all.
bool LoadIconsFile(const QString &path, ItemIconList &icons);
