#pragma once
#include <QString>

// The program's folder globals. Every path ends in "/".
struct Folders
{
    QString program;  // folder of the running executable
    QString working;  // default: the data folder
    QString settings; // working + "HoardlySettings/"
    QString temp;     // settings + "Temp/"
    QString versions; // settings + "Versions/"
    QString unzip;    // settings + "unziptoclip/"
    QString dataFolder; // the default working folder; ChooseDataFolder (DataFolder.h) decides where it lies
    bool perUser = false; // the data folder lies in the user's data home rather than beside the program

    // The portable layout: the data folder is program + "data/".
    static Folders forProgramFolder(const QString &programFolder);
    // Any layout: the data folder as chosen.
    static Folders forDataFolder(const QString &programFolder, const QString &dataFolder, bool perUser);
    QString data() const { return dataFolder; }
    // Moves every folder that follows the working folder along with it.
    void setWorking(const QString &workingFolder);
};

// Appends "/" when the path does not end in one.
QString WithTrailingSlash(const QString &path);
