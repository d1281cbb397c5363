#include "PreviewListings.h"

#include "core/storedcopies/ZipExtract.h"

#include <QDirIterator>
#include <QFile>

QStringList FolderListing(const QString &folder)
{
    QStringList entries;
    QDirIterator walk(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                      QDirIterator::Subdirectories);
    while (walk.hasNext())
        entries << walk.next();
    return entries;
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
    const QByteArray magic = file.read(4);
    return magic == QByteArrayLiteral("PK\x03\x04") || magic == QByteArrayLiteral("PK\x05\x06");
}

QStringList ListingBelowText(int textLineCount, const QStringList &listing)
{
    QStringList added = QStringList{QStringLiteral("---")} + listing;
    if (textLineCount + added.size() == 2)
        added.removeAt(1 - textLineCount);
    return added;
}
