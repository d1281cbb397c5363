#include "core/files/Folders.h"

QString WithTrailingSlash(const QString &path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

Folders Folders::forProgramFolder(const QString &programFolder)
{
    Folders f;
    f.program = WithTrailingSlash(programFolder);
    f.setWorking(f.data());
    return f;
}

void Folders::setWorking(const QString &workingFolder)
{
    working = WithTrailingSlash(workingFolder);
    settings = working + QStringLiteral("HoardlySettings/");
    temp = settings + QStringLiteral("Temp/");
    versions = settings + QStringLiteral("Versions/");
    unzip = settings + QStringLiteral("unziptoclip/");
}
