/*
 * Builds the folder and archive listings of the preview. FolderListing walks depth-first with a
 * stack of QDirIterators, one per level. ListingEndLine turns its counts into the closing line,
 * and ListingBelowText places a listing under an item's text.
 */
#include "PreviewListings.h"

#include "core/storedcopies/ZipExtract.h"

#include <QDirIterator>
#include <QFile>

#include <memory>
#include <vector>

FolderListingResult FolderListing(const QString &folder, const ListingLimits &limits, const std::atomic_bool *cancelled)
{
    // Hidden and system entries are listed as well; "." and ".." are skipped.
    constexpr QDir::Filters filters = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
    FolderListingResult result;
    // One iterator a level: the walk can stop at any entry and never goes deeper than maxDepth.
    std::vector<std::unique_ptr<QDirIterator>> levels;
    levels.push_back(std::make_unique<QDirIterator>(folder, filters));
    while (!levels.empty()) {
        if (cancelled && cancelled->load(std::memory_order_relaxed)) {
            result.cancelled = true;
            break;
        }
        QDirIterator &walk = *levels.back();
        // An exhausted level is dropped, and the walk carries on in its parent folder.
        if (!walk.hasNext()) {
            levels.pop_back();
            continue;
        }
        const QString path = walk.next();
        // With the defaults, 2000 paths are listed and 100000 more are counted. The 102001st entry
        // makes more 100001, marks it inexact and stops the walk.
        if (result.entries.size() < limits.maxEntries) {
            result.entries << path;
        } else if (result.more < limits.maxCounted) {
            ++result.more;
        } else {
            ++result.more; // seen, and there may be many after it
            result.moreExact = false;
            break;
        }
        const QFileInfo info = walk.fileInfo();
        // A link to a folder is listed but not entered.
        if (!info.isDir() || info.isSymLink())
            continue;
        // The root's iterator counts as one level. A folder past the limit is only probed for
        // content, and any content makes the count a lower bound.
        if (int(levels.size()) < limits.maxDepth)
            levels.push_back(std::make_unique<QDirIterator>(path, filters));
        else if (QDirIterator(path, filters).hasNext())
            result.moreExact = false;
    }
    return result;
}

QString ListingEndLine(const FolderListingResult &result, const QString &exactPattern, const QString &atLeastPattern)
{
    // This case means nothing was left out.
    if (result.moreExact && result.more == 0)
        return QString();
    // A folder left unwalked holds at least one entry.
    return result.moreExact ? exactPattern.arg(result.more) : atLeastPattern.arg(qMax<qint64>(result.more, 1));
}

QStringList ArchiveListing(const QString &zipPath)
{
    return ZipEntryNames(zipPath);
}

bool LooksLikeZipArchive(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A file shorter than four bytes matches neither header.
    const QByteArray magic = file.read(4);
    return magic == QByteArrayLiteral("PK\x03\x04") || magic == QByteArrayLiteral("PK\x05\x06");
}

QStringList ListingBelowText(int textLineCount, const QStringList &listing)
{
    QStringList added = QStringList{QStringLiteral("---")} + listing;
    // For a one-line text and an empty folder, added is {"---"}. That makes 1 + 1 = 2 lines, so
    // index 0 goes and nothing is added.
    if (textLineCount + added.size() == 2)
        added.removeAt(1 - textLineCount);
    return added;
}
