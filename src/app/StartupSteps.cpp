#include "StartupSteps.h"

#include "update/ProgramSwap.h"

#include "core/Errors.h"
#include "core/files/FileHelpers.h"
#include "core/files/Folders.h"
#include "core/files/OwnerOnly.h"

#include <QDir>
#include <QFileInfo>

void CreateStartupFolders(const Folders &folders)
{
    for (const QString &folder : {folders.working, folders.settings, folders.temp, folders.versions, folders.unzip})
        MakeOwnerFolders(folder);
    // Folders and files left readable to others by an older version or a loose umask are the user's alone
    // from now on.
    TightenToOwner(folders.data());
    if (folders.working != folders.data())
        TightenToOwner(folders.working);
}

RepairOutcome DeleteLeftovers(const Folders &folders)
{
    for (const char *name : {"playable.html", "hItem.html", "Images.stm"})
        DeleteFileOrThrow(folders.settings + QLatin1String(name));

    // An older version's downloaded program under the plain name.
    if (QFileInfo(folders.program + QStringLiteral("newversion")).isFile())
        DeleteFileOrThrow(folders.program + QStringLiteral("newversion"));
    return RepairUpdateAtStart(folders.program);
}
