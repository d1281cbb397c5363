#pragma once
#include <QString>

struct Folders;

// Creates the working, settings, temp, versions and unzip folders, each when missing (0700), and takes the
// group's and others' rights from the data folder and the working folder and from all they hold. Throws
// IoError.
void CreateStartupFolders(const Folders &folders);

// Removes the preview pages and the old image list of the settings folder, and the updater's copies
// ("hup", "newversion") in the program folder; "hup" only after its process had time to end.
// Throws IoError.
void DeleteLeftovers(const Folders &folders);
