#pragma once
#include <QString>

// The questions of the item commands that need more than a button: a name, a file to save to, a folder.
// The main window answers them with dialogs; tests script them.
class ICommandDialogs
{
public:
    virtual ~ICommandDialogs() = default;
    // An input box (title "Hoardly") with prompt and an empty start value. False when cancelled.
    virtual bool askText(const QString &prompt, QString &answer) = 0;
    // A save dialog that proposes fileName; defaultSuffix (no dot, may be empty) is added to a name typed
    // without one. Returns the chosen full path, or an empty string when cancelled.
    virtual QString chooseSaveFile(const QString &fileName, const QString &defaultSuffix) = 0;
    // A folder dialog. Returns the chosen folder's full path, or an empty string when cancelled.
    virtual QString chooseFolder() = 0;
};
