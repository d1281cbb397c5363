/*
 * Compares the folder named in the data folder's settings with folders.working, and offers it only
 * when it holds a settings folder.
 */
#include "core/settings/WorkingFolderSwitch.h"

#include "core/files/Folders.h"
#include "core/settings/WorkingFolder.h"

#include <QFileInfo>

QString WorkingFolderToSwitchTo(const Folders &folders)
{
    const QString target = GetCurrentWorkingFolder(folders.data());
    if (target == folders.working || !QFileInfo(target + QStringLiteral("HoardlySettings")).isDir())
        return {};
    return target;
}
