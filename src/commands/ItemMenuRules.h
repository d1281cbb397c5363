#pragma once

struct ItemRecord;

// What the item menu's enabling depends on: the selected rows and, when exactly one data row is selected,
// its record.
struct ItemMenuSelection
{
    int selectedRows = 0;
    bool anyGroupRow = false;
    const ItemRecord *single = nullptr; // the one selected data row, or null
};

struct ItemMenuEnabling
{
    bool copyToClipboard = false; // also Open/Edit content
    bool openContent = false;
    bool versions = false;        // the item has a stored file (its submenu still needs an entry)
    bool setGroup = false;        // also Protect and Unprotect
    bool protect = false;
    bool unprotect = false;
};

// Copy and Open/Edit: exactly one data row. Versions: that row is a file-like item. Set Group Name,
// Protect and Unprotect: no group row among the selected.
ItemMenuEnabling ItemMenuRules(const ItemMenuSelection &selection);
