#pragma once
#include <QString>

struct ItemRecord;

// What the item menu's enabling depends on: the selected rows and, when exactly one data row is selected,
// its record.
struct ItemMenuSelection
{
    int selectedRows = 0;
    bool anyGroupRow = false;
    int protectedItems = 0;   // selected data rows whose item is protected
    int unprotectedItems = 0; // and those whose item is not
    const ItemRecord *single = nullptr; // the one selected data row, or null
    // Why sharing on Facebook cannot run at all (settings missing, no secure connections), or empty.
    QString facebookUnavailable;
};

struct ItemMenuEnabling
{
    bool copyToClipboard = false;
    bool openContent = false;
    bool setReminder = false;
    bool saveAs = false;
    bool deleteSelected = false;
    bool versions = false;        // the item has a stored file (its submenu still needs an entry)
    bool setGroup = false;
    bool protect = false;
    bool unprotect = false;
    bool shareOnFacebook = false;
};

// Copy, Open/Edit, Save As and Set/Cancel A Reminder: exactly one data row. Delete: some data row (only
// protected ones are refused with a message that says why). Versions: that row is a file-like item.
// Set Group Name: no group row among the selected. Protect and Unprotect: no group row either, and only
// when they would change something (some selected item is unprotected, or protected). Share on Facebook:
// exactly one data row that is a text, URL or e-mail item, or a stored picture, and sharing can run.
ItemMenuEnabling ItemMenuRules(const ItemMenuSelection &selection);
