#include "core/settings/WorkingFolder.h"

#include "core/files/Folders.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/SettingsStore.h"

#include <QDir>
#include <QFileInfo>

QString GetCurrentWorkingFolder(const QString &programFolder)
{
    const Folders folders = Folders::forProgramFolder(programFolder);
    SettingsStore dataSettings;
    LoadSettings(dataSettings, folders.settings);
    const QString named = Read(dataSettings, Keys::CurrentWorkingFolder, folders.data());
    if (named.isEmpty() || !QFileInfo(named).isDir())
        return folders.data();
    return WithTrailingSlash(named);
}

QString ResolveWorkingFolder(const QString &programFolder)
{
    const QString folder = GetCurrentWorkingFolder(programFolder);
    if (!QFileInfo(folder + QStringLiteral("HoardlySettings")).isDir())
        return Folders::forProgramFolder(programFolder).data();
    return folder;
}
