/*
 * Finds the working folder named in the data folder's own settings, whatever folder is current.
 * ResolveWorkingFolder accepts that folder only when it already holds a settings folder, and
 * otherwise uses the data folder.
 */
#include "core/settings/WorkingFolder.h"

#include "core/files/Folders.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/SettingsStore.h"

#include <QDir>
#include <QFileInfo>

QString GetCurrentWorkingFolder(const QString &dataFolder)
{
    const QString data = WithTrailingSlash(dataFolder);
    SettingsStore dataSettings;
    LoadSettings(dataSettings, data + QStringLiteral("HoardlySettings/"));
    const QString named = Read(dataSettings, Keys::CurrentWorkingFolder, data);
    // QFileInfo::isDir follows links, so a link to a folder is accepted here as the named folder.
    if (named.isEmpty() || !QFileInfo(named).isDir())
        return data;
    return WithTrailingSlash(named);
}

QString ResolveWorkingFolder(const QString &dataFolder)
{
    const QString folder = GetCurrentWorkingFolder(dataFolder);
    // A named folder that exists but has no "HoardlySettings" inside is not used.
    if (!QFileInfo(folder + QStringLiteral("HoardlySettings")).isDir())
        return WithTrailingSlash(dataFolder);
    return folder;
}
