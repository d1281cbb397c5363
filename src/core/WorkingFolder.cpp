/*
 * Finds the working folder named in the data folder's settings file, falling back to the data
 * folder.
 */
#include "WorkingFolder.h"

#include "Folders.h"
#include "SettingsFile.h"
#include "SettingsKeys.h"
#include "SettingsStore.h"

#include <QDir>
#include <QFileInfo>

QString GetCurrentWorkingFolder(const QString &programFolder)
{
    const Folders folders = Folders::forProgramFolder(programFolder);
    SettingsStore dataSettings;
    LoadSettings(dataSettings, folders.settings);
    const QString named = Read(dataSettings, Keys::CurrentWorkingFolder, folders.data());
    // An unset or empty name, or one that is not an existing folder, yields the data folder.
    if (named.isEmpty() || !QFileInfo(named).isDir())
        return folders.data();
    return WithTrailingSlash(named);
}

QString ResolveWorkingFolder(const QString &programFolder)
{
    const QString folder = GetCurrentWorkingFolder(programFolder);
    // A named folder without a HoardlySettings subfolder is not used as the working folder.
    if (!QFileInfo(folder + QStringLiteral("HoardlySettings")).isDir())
        return Folders::forProgramFolder(programFolder).data();
    return folder;
}
