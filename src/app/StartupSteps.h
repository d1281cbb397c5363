#pragma once
#include "update/ProgramSwap.h"

#include <QString>

struct Folders;

// Creates the working, settings, temp, versions and unzip folders, each when missing (0700), and takes the
// group's and others' rights from the data folder and the working folder and from all they hold. Throws
// IoError.
void CreateStartupFolders(const Folders &folders);

// Removes the preview pages and the old image list of the settings folder, and finishes or undoes an
// update of the program folder that was cut short (RepairUpdateAtStart). Throws IoError.
RepairOutcome DeleteLeftovers(const Folders &folders);
