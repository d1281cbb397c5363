#include "StoredCopy.h"

#include "capture/ZipExtract.h"
#include "core/SharedState.h"
#include "core/repository/ItemKinds.h"
#include "core/settings/SettingsKeys.h"

#include <QFileInfo>

bool IsStoredCopyName(const QString &caption)
{
    return !caption.isEmpty() && caption != QLatin1String(".") && caption != QLatin1String("..")
           && !caption.contains(QLatin1Char('/')) && !caption.contains(QChar(0))
           && caption.compare(QLatin1String("HoardlySettings"), Qt::CaseInsensitive) != 0;
}

QString PrepareStoredCopy(SharedState &state, const ItemRecord &item)
{
    const QString caption = item.values[fCaption].toString();
    if (!Read(state.store(), Keys::ZipFolder) || !IsStoredCopyName(caption))
        return state.folders.working;
    const QString base = state.folders.working + caption;
    const int kind = item.values[fContentType].toInt();
    if (kind == ContentKind::Folder) {
        if (QFileInfo(base + QStringLiteral("-Folder.zip")).isFile())
            ExtractZip(base + QStringLiteral("-Folder.zip"), state.folders.temp + caption);
    } else if (QFileInfo(base + QStringLiteral("-File.zip")).isFile()) {
        ExtractFirstZipEntry(base + QStringLiteral("-File.zip"), state.folders.temp);
    }
    return state.folders.temp;
}
