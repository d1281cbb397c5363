#pragma once
#include <QString>

struct Folders;

// The working folder to switch to: the one the data folder's settings name ("CurrentWorkingFolder"),
// when it differs from the folder in use (exact comparison), exists and holds "HoardlySettings/";
// otherwise an empty string, and the folder in use stays.
QString WorkingFolderToSwitchTo(const Folders &folders);
