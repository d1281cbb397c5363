#pragma once
#include <QString>

// The program's folder globals. Every path ends in "/".
struct Folders
{
    QString program;  // folder of the running executable
    QString working;  // default: program + "data/"
    QString settings; // working + "HoardlySettings/"
    QString temp;     // settings + "Temp/"
    QString versions; // settings + "Versions/"
    QString unzip;    // settings + "unziptoclip/"

    static Folders forProgramFolder(const QString &programFolder);
    QString data() const { return program + QStringLiteral("data/"); }
    // Moves every folder that follows the working folder along with it.
    void setWorking(const QString &workingFolder);
};

// Appends "/" when the path does not end in one.
QString WithTrailingSlash(const QString &path);
