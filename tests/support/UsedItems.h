#pragma once
#include "core/repository/ItemTable.h"

#include <QString>

// Appends a text item whose content is its caption, with the use fields the quick-access lists order by;
// returns its ID.
inline int AddUsedItem(ItemTable &table, const QString &caption, double lastUsed, qint64 timesUsed,
                       bool favorite = false, int kind = 0)
{
    table.append();
    table.setValue(fCaption, caption);
    table.setValue(fTheContent, caption);
    table.setValue(fContentType, kind);
    table.setValue(fLastUsed, lastUsed);
    table.setValue(fTimesUsed, timesUsed);
    table.setValue(fFavorite, favorite);
    table.post();
    return table.integer(fID);
}
