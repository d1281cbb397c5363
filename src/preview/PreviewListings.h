#pragma once
#include <QString>
#include <QStringList>

#include <atomic>

// How much of a folder a preview lists: a caption may name "/" or a home folder.
struct ListingLimits
{
    int maxEntries = 2000;      // entries listed
    int maxDepth = 32;          // folder levels walked below the listed folder
    qint64 maxCounted = 100000; // entries counted, not listed, after maxEntries
};

struct FolderListingResult
{
    QStringList entries;
    qint64 more = 0;         // entries found beyond maxEntries
    bool moreExact = true;   // false: the walk stopped early (maxCounted, maxDepth), there may be more
    bool cancelled = false;  // the walk was abandoned; the rest is incomplete
};

// The files and subfolders below folder, as full paths in the order of a depth-first walk (a folder
// before its content), within limits. Hidden entries count; links are listed but never followed.
// cancelled (may be null) is polled at every entry, so an abandoned walk ends soon; it may run on any thread.
FolderListingResult FolderListing(const QString &folder, const ListingLimits &limits = {},
                                  const std::atomic_bool *cancelled = nullptr);

// The line that ends a listing that left entries out, from translated patterns holding "%1":
// exact ("... and %1 more") or a lower bound ("... and at least %1 more"). Empty when nothing was left out.
QString ListingEndLine(const FolderListingResult &result, const QString &exactPattern, const QString &atLeastPattern);

// Every entry name stored in a ZIP archive, in archive order. Throws IoError when it cannot be opened.
QStringList ArchiveListing(const QString &zipPath);

// Whether the file starts like a ZIP archive (a local file header or, for an empty archive, the end
// record). Whether it can be read is for ArchiveListing to find out.
bool LooksLikeZipArchive(const QString &path);

// A text's lines followed by the listing of a folder that its caption names: the separator "---" and
// the listing. When that makes exactly two lines, the second goes (the separator under a one-line text
// when the folder is empty). Returns the lines to add after textLineCount lines of text.
QStringList ListingBelowText(int textLineCount, const QStringList &listing);
