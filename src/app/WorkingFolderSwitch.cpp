/*
 * Finds the working folder that the data folder's own settings point at, and decides whether
 * startup should move there. Both functions load a fresh settings store from data/HoardlySettings/
 * under the program folder, so the answer does not depend on the folder now in use.
 */
#include "WorkingFolderSwitch.h"

#include "core/Folders.h"
#include "core/SettingsFile.h"
#include "core/SettingsKeys.h"
#include "core/SettingsStore.h"

#include <QFileInfo>

QString GetCurrentWorkingFolder(const QString &programFolder)
{
    const QString dataFolder = WithTrailingSlash(programFolder) + QStringLiteral("data/");
    SettingsStore store;
    LoadSettings(store, dataFolder + QStringLiteral("HoardlySettings/"));
    const QString folder = Read(store, Keys::CurrentWorkingFolder, dataFolder);
    // A key that names a missing folder falls back to the data folder itself.
    return QFileInfo(folder).isDir() ? folder : dataFolder;
}

QString WorkingFolderToSwitchTo(const Folders &folders)
{
    // The trailing slash lets the subfolder name be appended directly below.
    const QString target = WithTrailingSlash(GetCurrentWorkingFolder(folders.program));
    // An equal, missing or settings-less target yields the empty string, which callers read as
    // "stay".
    if (target == folders.working || !QFileInfo(target).isDir() || !QFileInfo(target + QStringLiteral("HoardlySettings")).isDir())
        return {};
    return target;
}
