/*
 * Builds the program's set of folders. The portable layout puts the data folder under the program
 * folder. Every settings path is derived from the working folder, so setWorking must run whenever
 * that folder changes.
 */
#include "core/files/Folders.h"

QString WithTrailingSlash(const QString &path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

Folders Folders::forProgramFolder(const QString &programFolder)
{
    const QString program = WithTrailingSlash(programFolder);
    return forDataFolder(program, program + QStringLiteral("data/"), false);
}

Folders Folders::forDataFolder(const QString &programFolder, const QString &dataFolder, bool perUser)
{
    Folders f;
    f.program = WithTrailingSlash(programFolder);
    f.dataFolder = WithTrailingSlash(dataFolder);
    f.perUser = perUser;
    f.setWorking(f.dataFolder);
    return f;
}

void Folders::setWorking(const QString &workingFolder)
{
    working = WithTrailingSlash(workingFolder);
    // Each later path extends the one before it, so temp, versions and unzip all lie inside
    // settings.
    settings = working + QStringLiteral("HoardlySettings/");
    temp = settings + QStringLiteral("Temp/");
    versions = settings + QStringLiteral("Versions/");
    unzip = settings + QStringLiteral("unziptoclip/");
}
