#pragma once
#include <QObject>

class ItemTable;

// Whether quick-access lists built earlier (the hot-key menu's submenus, the sidebar's lists) still show the
// item table. Every change of the items (the table's itemsChanged, a reload) makes them stale, and so does
// markStale() for a change of the settings that shape them. New lists start stale.
class QuickAccessListsWatch final : public QObject
{
    Q_OBJECT
public:
    explicit QuickAccessListsWatch(const ItemTable &table, QObject *parent = nullptr);

    bool stale() const { return m_stale; }
    void markStale();
    // The lists were built from the table as it is now.
    void markBuilt() { m_stale = false; }

signals:
    // The lists went from fresh to stale: once for any number of changes until the next markBuilt().
    void becameStale();

private:
    bool m_stale = true;
};
