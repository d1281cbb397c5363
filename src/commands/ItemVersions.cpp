/*
 * Lists and opens older versions of a file-like item's stored file. VersionFiles finds them in the
 * versions folder by caption, once plain and once with the zip suffix. Opening a zipped version
 * unpacks it below the temp folder first.
 */
#include "ItemVersions.h"

#include "StoredCopy.h"
#include "core/storedcopies/ZipExtract.h"
#include "core/SharedState.h"
#include "core/repository/ItemKinds.h"
#include "platform/DesktopLauncher.h"

#include <QDir>
#include <QFileInfo>

#include <map>

QList<ItemVersion> ItemVersionsOf(const SharedState &state, const ItemRecord &item)
{
    const QString caption = item.values[fCaption].toString();
    if (!ContentKind::isFileLike(item.values[fContentType].toInt()) || !IsStoredCopyName(caption))
        return {};
    // Newest first; a plain and a zipped file of the same number are both listed, the plain one first.
    std::multimap<int, ItemVersion> byNumber;
    // The multimap orders by version number ascending; for equal numbers the plain entry, inserted
    // in the first pass, stays ahead of the zipped one.
    for (const bool zipped : {false, true}) {
        const QMap<int, QString> files = VersionFiles(state.folders.versions, caption,
                                                      zipped ? kFileZipSuffix : QString());
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            byNumber.emplace(it.key(), ItemVersion{QFileInfo(it.value()).fileName(), it.value(), zipped});
    }
    QList<ItemVersion> versions;
    for (const auto &[number, version] : byNumber)
        versions << version;
    return versions;
}

void OpenItemVersion(SharedState &state, IDesktopLauncher &launcher, const ItemVersion &version)
{
    if (!version.zipped) {
        launcher.openWithDefault(version.path);
        return;
    }
    // "3;report.pdf-File.zip" unpacks to temp/3;report.pdf/report.pdf.
    const QString folder = state.folders.temp + version.name.chopped(int(kFileZipSuffix.size())) + QLatin1Char('/');
    const QString unpacked = ExtractFirstZipEntry(version.path, folder);
    // An empty result from unpacking opens nothing.
    if (!unpacked.isEmpty())
        launcher.openWithDefault(unpacked);
}
