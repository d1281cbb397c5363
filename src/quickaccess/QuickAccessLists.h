#pragma once
#include "core/repository/ItemTable.h"

#include <QList>
#include <QString>

#include <vector>

class SettingsStore;

// One entry of the quick-access lists. It names its item by ID, so an entry outliving its item (deleted
// meanwhile) finds nothing rather than another item.
struct QuickAccessEntry
{
    int id = -1;
    QString caption;     // the first 50 characters of the item's caption
    QString hint;        // the whole caption
    int contentType = 0; // also the index of the item's icon
};

// Which lists to build and how long the first two may grow.
struct QuickAccessListOptions
{
    int lastUsedCount = 10;
    int mostUsedCount = 10;
    bool lastUsed = true;
    bool mostUsed = true;
    bool favorites = true;

    // The hot-key menu's options: counts from "LastUsedCount"/"MostUsedCount"; "LastUsed", "MostUsed" and
    // "Favorites" false leave their list out.
    static QuickAccessListOptions forMenu(const SettingsStore &store);
};

// The three lists, each empty when left out by the options (see shown()).
struct QuickAccessLists
{
    QuickAccessListOptions options;
    QList<QuickAccessEntry> lastUsed;  // most recently used first
    QList<QuickAccessEntry> mostUsed;  // most often used first
    QList<QuickAccessEntry> favorites; // in stored order
};

// Builds the lists from the table's stored records; the table's cursor, ordering and filter are not
// touched. Last Used and Most Used take the top of the "lastused" and "mostused" orderings (equal keys in
// stored order, as those orderings keep them) without sorting the whole table.
QuickAccessLists BuildQuickAccessLists(const ItemTable &table, const QuickAccessListOptions &options);

// Stored rows of the count records with the highest value of key (a date-time or number field), highest
// first, equal values in stored order; a null value counts as 0 (as in the table's orderings), NaN as the
// lowest. count is cut to 0..storedCount().
std::vector<int> TopStoredRows(const ItemTable &table, ItemField key, int count);
// Stored rows of the favourite records, in stored order.
std::vector<int> FavoriteStoredRows(const ItemTable &table);

QuickAccessEntry MakeQuickAccessEntry(const ItemRecord &record);
// A caption cut to the entries' width of 50 characters (UTF-16 units), never inside a surrogate pair.
QString QuickAccessCaption(const QString &caption);
// An entry's caption as a menu shows it: "&" stays a character (not a shortcut mark) and line breaks and
// tabs become spaces.
QString MenuEntryText(const QString &caption);
