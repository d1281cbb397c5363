#include "StartupSteps.h"

#include "core/Errors.h"
#include "core/files/FileHelpers.h"
#include "core/files/Folders.h"
#include "core/files/OwnerOnly.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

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

void DeleteLeftovers(const Folders &folders)
{
    for (const char *name : {"playable.html", "hItem.html", "Images.stm"})
        DeleteFileOrThrow(folders.settings + QLatin1String(name));

    const QString updater = folders.program + QStringLiteral("hup");
    if (QFileInfo::exists(updater)) {
        // The updater started this program and ends right after; give it time to let go of its file.
        QThread::msleep(1500);
        DeleteFileOrThrow(updater);
    }
    DeleteFileOrThrow(folders.program + QStringLiteral("newversion"));
}
