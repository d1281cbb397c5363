#pragma once
#include <QString>

#include <functional>

// Where the program keeps its data (the default working folder). One decision, made the same way by the
// program and by hoardlyctl:
//  - a program folder that holds "data" keeps it there (portable);
//  - an installed copy (its prefix holds the desktop entry share/applications/hoardly.desktop) and a copy
//    in a folder the user cannot write keep it per user, in $XDG_DATA_HOME/hoardly/data/ (an unset, empty
//    or relative XDG_DATA_HOME counts as ~/.local/share);
//  - any other copy, in a folder the user can write, keeps it beside itself in "data/" (portable).
// The data folder itself must be a real folder: a symbolic link or a file there is refused with a message.

struct DataFolderEnvironment
{
    QString xdgDataHome; // $XDG_DATA_HOME as set: may be empty or relative, and is then ignored
    QString home;        // the user's home folder
    // Whether the user may create files in folder.
    std::function<bool(const QString &folder)> canWrite;

    // The running process's: its environment, its user's home, access(2).
    static DataFolderEnvironment fromProcess();
};

struct DataFolderChoice
{
    QString folder;       // the data folder, ending in "/"; empty when none could be chosen
    bool perUser = false; // in the user's data home rather than beside the program
    QString problem;      // why the folder cannot be used (a sentence for the user); empty when it can
};

DataFolderChoice ChooseDataFolder(const QString &programFolder, const DataFolderEnvironment &environment);
DataFolderChoice ChooseDataFolder(const QString &programFolder);
