#pragma once
#include <QByteArray>
#include <QImage>
#include <QString>

struct SharedState;

// Pictures as items: each new picture is stored once as "image" + n + ".jpg" in the working folder
// (zipped when "ZipFolder" is on) and gets an item whose icon is its thumbnail.

// The picture as a JPEG at quality 100; the same pixels always give the same bytes. Throws IoError.
QByteArray EncodeJpeg(const QImage &image);
// Stores the picture as a new image item, or, when a stored JPEG has exactly the bytes of its encoding,
// makes that item current instead. Returns true when a new item was appended. Throws IoError; a failure
// before the item is appended removes what was written.
bool StoreImage(SharedState &state, const QImage &image);
// True when a stored JPEG of the working folder has exactly these bytes and an item with its name exists
// (compared case-sensitively); that item is then current. The first equal file ends the search.
bool IsDuplicateImage(SharedState &state, const QByteArray &jpeg);
// The JPEG that stands for one working-folder file in the duplicate test: the file itself (a ".jpg" while
// "ZipFolder" is off) or the first entry of a ".jpg-File.zip" extracted into the temp folder (while it is
// on); empty for any other file.
QString ImageFileToCompare(SharedState &state, const QString &storedPath);
// Byte-for-byte equality of two files; false when either cannot be read.
bool FilesEqual(const QString &pathA, const QString &pathB);
// Ext (with its dot) is one of the picture extensions, compared case-sensitively.
bool IsImageExtension(const QString &ext);
// The first free picture name "image" + n + ".jpg" (n >= 1): no copy of that name in either form (plain or
// zipped) is in the working folder and no item has it as its caption (letter case aside).
QString FreeImageName(const SharedState &state);
// Forgets the remembered sizes and checksums of stored pictures (they are otherwise kept per file and
// checked against the file's identity and times before each use).
void ForgetStoredImageDigests();
