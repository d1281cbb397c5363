/*
 * Keeps the list of known working folders and the choice of the current one consistent with their
 * rules. Entry 0 is forced to the data folder when the dialog opens, additions get a trailing
 * slash and are deduplicated, and deletions spare entry 0. The chosen current folder is written to
 * the data folder's settings, either through the store in use or through a settings file that is
 * loaded and saved separately.
 */
#include "datafolders/FolderList.h"

#include "core/SharedState.h"
#include "core/files/Folders.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/SettingsStore.h"
#include "core/text/CommaText.h"

#include <QFileInfo>

QStringList FolderListAtOpening(const QString &storedCommaText, const QString &dataFolder)
{
    QStringList list = FromCommaText(storedCommaText);
    // An empty stored text still gives a one-entry list, so entry 0 exists before any other
    // function here indexes it.
    if (list.isEmpty())
        list << dataFolder;
    else
        list[0] = dataFolder;
    return list;
}

bool AddWorkingFolder(QStringList &list, const QString &folder)
{
    if (folder.isEmpty())
        return false;
    const QString entry = WithTrailingSlash(folder);
    // Comparing the slashed form ignoring case makes "C:/x" and "c:/X/" the same entry.
    if (list.contains(entry, Qt::CaseInsensitive))
        return false;
    list << entry;
    return true;
}

void RemoveWorkingFolders(QStringList &list, const QList<int> &rows)
{
    QList<int> sorted = rows;
    // Removing from the highest row down keeps the remaining rows valid: for rows {1, 3}, taking
    // row 1 first would shift the old row 3 to row 2.
    std::sort(sorted.begin(), sorted.end(), std::greater<int>());
    for (const int row : sorted)
        if (row > 0 && row < list.size())
            list.removeAt(row);
}

bool CanBeCurrentFolder(const QString &entry)
{
    return !entry.isEmpty() && QFileInfo(entry).isDir();
}

QString CurrentFolderAtOk(const QString &shown, const QString &workingInUse)
{
    return CanBeCurrentFolder(shown) ? shown : workingInUse;
}

void SaveCurrentWorkingFolder(SharedState &state, const QString &dataFolderEntry, const QString &current)
{
    // A plain string comparison decides which settings receive the value.
    if (state.folders.working == dataFolderEntry) {
        Write(state.store(), Keys::CurrentWorkingFolder, current);
        return;
    }
    const QString settingsFolder = WithTrailingSlash(dataFolderEntry) + QStringLiteral("HoardlySettings/");
    SettingsStore dataSettings;
    LoadSettingsOrSetAside(dataSettings, settingsFolder, state.now());
    Write(dataSettings, Keys::CurrentWorkingFolder, current);
    SaveSettings(settingsFolder, dataSettings);
}
