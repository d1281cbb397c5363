#pragma once
#include <QString>

// The working folder in use is named by "CurrentWorkingFolder" in the data folder's own settings file
// (data folder + "HoardlySettings/HoardlySettings.stm"), whatever folder is current.

// That setting (default: the data folder); the data folder when the named folder does not exist.
// Ends in "/".
QString GetCurrentWorkingFolder(const QString &dataFolder);

// The working folder to use: GetCurrentWorkingFolder when that folder holds "HoardlySettings/",
// otherwise the data folder. Ends in "/".
QString ResolveWorkingFolder(const QString &dataFolder);
