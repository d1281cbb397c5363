/*
 * Listens to the table's itemsChanged and tableReset through markStale(), which signals
 * becameStale only when the flag goes from clear to set.
 */
#include "QuickAccessListsWatch.h"

#include "core/repository/ItemTable.h"

QuickAccessListsWatch::QuickAccessListsWatch(const ItemTable &table, QObject *parent) : QObject(parent)
{
    connect(&table, &ItemTable::itemsChanged, this, &QuickAccessListsWatch::markStale);
    connect(&table, &ItemTable::tableReset, this, &QuickAccessListsWatch::markStale);
}

void QuickAccessListsWatch::markStale()
{
    if (m_stale)
        return;
    m_stale = true;
    emit becameStale();
}
