#pragma once
#include <QString>
#include <QStringList>

struct SharedState;

// Switching "Zip items" converts every item's stored copy into the other form, one copy at a time, each
// safely (StoredCopyForms.h): the new form is checked before the old one goes. Only the items' copies are
// converted; other files in the working folder are not the program's and stay as they are. A copy that
// cannot be converted keeps its former form, which every reader still finds.

struct ConversionResult
{
    int total = 0;      // items with a stored copy
    int done = 0;       // items looked at
    int converted = 0;
    QStringList failures; // "<caption>: <reason>", for the user
    bool cancelled = false;
};

// The conversion itself, in steps with a progress alert ("n of N") and Cancel. Never throws for one copy.
ConversionResult ConvertAllStoredCopies(SharedState &state, bool zip, int progressEvery = 100);

// What "OK" runs when "Zip items" changed: asks first; on No "ZipFolder" goes back to !zip and the
// settings file is saved again (returns false). On Yes converts and tells the user what could not be
// converted, or that Cancel stopped it. Throws IoError when the settings file cannot be saved.
bool ConvertStoredCopies(SharedState &state, bool zip);

// The summary for the user; empty when every copy was converted.
QString ConversionSummary(const SharedState &state, const ConversionResult &result);
