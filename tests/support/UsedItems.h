#pragma once
#include "core/repository/ItemTable.h"

#include <QString>

// Appends a text item whose content is its caption, with the use fields the quick-access lists order by;
// returns its ID.
inline int AddUsedItem(ItemTable &table, const QString &caption, double lastUsed, qint64 timesUsed,
                       bool favorite = false, int kind = 0)
{
    ItemRecord item;
    item.values[fCaption] = caption;
    item.values[fTheContent] = caption;
    item.values[fContentType] = kind;
    item.values[fLastUsed] = lastUsed;
    item.values[fTimesUsed] = timesUsed;
    item.values[fFavorite] = favorite;
    return table.appendItem(std::move(item));
}
