#pragma once
#include <QString>

struct Folders;

// The folder named by "CurrentWorkingFolder" in the data folder's own settings file (whatever folder is
// current), or the data folder when that key is missing or names a folder that does not exist.
QString GetCurrentWorkingFolder(const QString &programFolder);

// The working folder to switch to: the current working folder's target when it differs from the folder
// in use (exact comparison), exists and holds "HoardlySettings/"; otherwise an empty string.
QString WorkingFolderToSwitchTo(const Folders &folders);
