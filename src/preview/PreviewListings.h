#pragma once
#include <QString>
#include <QStringList>

// Every file and subfolder below folder at all depths, as full paths in the order the directory walk
// yields them. Hidden entries count; links are listed but never followed.
QStringList FolderListing(const QString &folder);

// Every entry name stored in a ZIP archive, in archive order. Throws IoError when it cannot be opened.
QStringList ArchiveListing(const QString &zipPath);

// Whether the file starts like a ZIP archive (a local file header or, for an empty archive, the end
// record). Whether it can be read is for ArchiveListing to find out.
bool LooksLikeZipArchive(const QString &path);

// A text's lines followed by the listing of a folder that its caption names: the separator "---" and
// the listing. When that makes exactly two lines, the second goes (the separator under a one-line text
// when the folder is empty). Returns the lines to add after textLineCount lines of text.
QStringList ListingBelowText(int textLineCount, const QStringList &listing);
