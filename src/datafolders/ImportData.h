#pragma once
#include <QString>
#include <QStringList>

struct ItemRecord;
struct SharedState;

// "Import Data": appends the items of another working folder to the one in use, with copies of their
// stored files and folders. The other folder's repository is read through the one repository loader
// (repository file plus journal) and nothing in that folder is changed. Stored copies arrive in the
// working folder's form (plain or zipped, whichever form they had there) under a free name, and never
// replace anything present; symbolic links in the source are never followed out of it.

// Why the import cannot start from source (translated), or empty when it can: source names a folder with a
// "HoardlySettings" subfolder that is neither the folder shown as current, nor the working folder in use,
// nor inside it.
QString ImportRefusal(const SharedState &state, const QString &source, const QString &currentShown);

struct ImportResult
{
    int total = 0;        // items in the source repository
    int done = 0;         // items looked at
    int imported = 0;     // items appended
    QStringList skipped;  // "<caption>: <reason>": items not imported
    QStringList asText;   // "<caption>: <reason>": items whose stored copy was missing, imported as text
    bool cancelled = false;
    QString error;        // the source repository could not be read: nothing was imported
};

// The import itself, in steps with a progress alert ("n of N") and Cancel; the repository is saved once
// at the end (also when cancelled or stopped by an error), so it always holds every item appended.
ImportResult ImportData(SharedState &state, const QString &source, int progressEvery = 200);

// The button: checks ImportRefusal (and says why), asks, imports and tells the user what arrived.
void RunImportData(SharedState &state, const QString &source, const QString &currentShown);

// The summary for the user.
QString ImportSummary(const SharedState &state, const QString &source, const ImportResult &result);

// Appends a copy of source (every field but the ID) with ContentType kind; when name differs from its
// caption, the first occurrence of the caption in TheContent (letter case ignored) becomes name, and so
// does the caption. Returns the new ID.
int AppendImportedItem(SharedState &state, const ItemRecord &source, const QString &name, int kind);
