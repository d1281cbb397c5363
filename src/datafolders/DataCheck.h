#pragma once
#include <QString>
#include <QStringList>

struct SharedState;

// "Check Data": brings the repository, the stored copies, the old versions and the item icon list back
// into line, and logs every entry it looks at. Passes: items whose caption is blank or whose stored copy
// is missing (in either form) are deleted; entries in the working folder that no item names (orphans),
// and version files beyond "FileVersionsToKeep" or of no stored copy, are set aside; icons no item uses
// are removed and the kinds renumbered. Nothing on disk is destroyed: what is set aside goes to the
// desktop's trash or, where there is none, into "Orphans <date>" inside the settings folder, and the log
// says where. Hidden entries of the working folder (a synchronising program's own) are left alone.

struct DataCheckResult
{
    QStringList log;
    int problems = 0;
    bool cancelled = false; // the user chose Cancel: the passes stopped where progress says
    QString progress;       // where it stopped ("Checking items: 1200 of 100000"), when cancelled
    QString error;          // what stopped the passes (the repository is saved all the same)
};

// The check, in steps with a progress alert and Cancel; the repository is saved once at the end.
// trashAvailable: tests switch the desktop's trash off to see the fallback.
DataCheckResult CheckData(SharedState &state, int progressEvery = 500, bool useTrash = true);

// "<n> Problems were found and fixed".
QString ProblemsText(const SharedState &state, int problems);

// Every item whose ContentType is greater than i gets ContentType - 1 (icon i was removed).
void RenumberContentTypes(SharedState &state, int i);
