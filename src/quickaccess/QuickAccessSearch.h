#pragma once
#include "QuickAccessLists.h"

#include "items/LikePattern.h"

#include <QList>
#include <QString>
#include <QStringView>

class ItemTable;

// The hot-key menu's search over every item. What the person typed is looked for anywhere in an item's
// caption or its text, as a like pattern ("%" any run of characters, "_" any one character), ignoring
// letter case and accents ("cafe" finds "Café"). Matches come most recently used first.
//
// Folding and matching sit behind fold() and matches() so that a shared text-matching module can take
// their place without touching the menu.
class QuickAccessSearch
{
public:
    // How many matches the menu numbers (1..9, then 0).
    static constexpr int MaxMatches = 10;

    explicit QuickAccessSearch(const QString &typed);

    // The first limit items that match, most recently used first (equal times in stored order). An empty
    // search matches every item: the last used ones.
    QList<QuickAccessEntry> find(const ItemTable &table, int limit = MaxMatches) const;
    bool matches(QStringView caption, QStringView text) const;

    // One letter case, accents taken off: "Ça Été" gives "ca ete". A character keeps one UTF-16 unit per
    // unit (combining marks are dropped), so "_" still stands for one letter.
    static QString fold(QStringView text);

private:
    bool matchesOne(QStringView text) const;

    LikePattern m_pattern; // "%" + the typed text, folded, + "%"
    bool m_matchesAll;     // nothing typed
};
