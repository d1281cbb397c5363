#pragma once
#include "DateRanges.h"
#include "ItemColumnFilters.h"
#include "ItemColumnValues.h"
#include "ItemSearchIndex.h"
#include "LikePattern.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QHash>
#include <QIcon>

#include <functional>
#include <optional>
#include <vector>

class ItemTable;
class ItemTableModel;

// What the item list shows of the item model: the rows that pass the text filter (over each item's caption
// and content, folded: SearchFolding.h) and the column filters, in the chosen order,
// under group rows when grouped by a column. It keeps only row numbers of the model, never a copy of an
// item. A whole rearrangement (filter, order, grouping) resets it; a single new, changed or deleted item
// costs a binary search and one inserted, moved or removed row.
//
// Rows: when grouped, the top level holds the group rows and each group its items; otherwise, or in flat
// mode (the card view), the top level holds the items. Columns are the item model's.
class ItemListProxy final : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Role {
        IsGroupRole = Qt::UserRole + 1, // bool
        GroupCountRole,                 // int, group rows only
        StoredRowRole,                  // int, the item's stored row; item rows only
        ItemIdRole,                     // int, the item's ID; item rows only
    };

    explicit ItemListProxy(ItemTableModel &source, QObject *parent = nullptr);

    ItemTableModel &source() const { return m_source; }

    // --- arrangement (each change resets the model once)
    // A like pattern (LikePattern) on each item's caption and content; empty: no filter.
    void setFilterPattern(const QString &pattern);
    QString filterPattern() const { return m_filterOn ? m_filter.pattern() : QString(); }
    // Filters on columns (values ticked, date ranges), combined with the text filter.
    void setColumnFilters(const ItemColumnFilters &filters);
    const ItemColumnFilters &columnFilters() const { return m_columnFilters; }
    // column -1: stored order. Equal values keep stored order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    // column -1 or a column that cannot be grouped: no grouping.
    void setGroupColumn(int column);
    int groupColumn() const { return m_groupColumn; }
    // All of it at once, for a restored layout.
    void setArrangement(const QString &filterPattern, int sortColumn, Qt::SortOrder sortOrder, int groupColumn);
    void setArrangement(const QString &filterPattern, int sortColumn, Qt::SortOrder sortOrder, int groupColumn,
                        const ItemColumnFilters &columnFilters);
    // The folded texts the text filter searches (made on the first filter).
    const ItemSearchIndex &searchIndex() const { return m_search; }
    // Flat: the items without their group rows, the grouping kept for later (the card view).
    void setFlat(bool flat);
    bool isFlat() const { return m_flat; }
    bool isGrouped() const { return m_groupColumn >= 0 && !m_flat; }

    // --- the day the relative dates of Last Used count from
    // The clock (SharedState::now in the program, a fixed time in tests) and the locale's first day of week.
    void setClock(std::function<QDateTime()> now, Qt::DayOfWeek firstDayOfWeek);
    // When grouped by Last Used and the day has changed since the groups were made: groups again. Returns
    // whether it did.
    bool refreshDay();
    QDate groupDay() const { return m_days.today(); }

    // --- texts of the group rows
    // The translation of the fixed words ("Yes", "Today", ...), and the format of a group's count
    // (",0 Items", translated).
    void setTexts(std::function<QString(const QString &)> translate, const QString &countFormat);

    // --- summaries of the items shown (after the filter)
    int itemCount() const { return m_itemCount; }
    double sizeSum() const { return m_sizeSum; }

    // --- rows and items
    bool isGroupRow(const QModelIndex &index) const { return index.isValid() && index.internalId() == 0 && isGrouped(); }
    int storedRowAt(const QModelIndex &index) const; // -1 for group rows and invalid indexes
    // The row of a stored item in the given column; invalid when the filter hides it.
    QModelIndex indexOfStoredRow(int storedRow, int column) const;
    int groupCount() const { return isGrouped() ? int(m_groups.size()) : 0; }
    QString groupCaption(int group) const;
    GroupKey groupKey(int group) const { return m_groups[size_t(group)].key; }
    // The group with this key, or -1.
    int groupOfKey(const GroupKey &key) const;

    // --- QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Item rows pass an edit on to the item model (which decides whether it takes it).
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

signals:
    // The count or the size sum of the items shown changed.
    void summariesChanged();

private:
    struct Group
    {
        quintptr id; // stable for the model indexes of its items; never 0
        GroupKey key;
        std::vector<int> rows;
    };

    const ItemRecord &record(int storedRow) const;
    bool passes(int storedRow) const;
    void prefetchText(int storedRow, int count) const;
    double sizeOf(int storedRow) const;
    bool rowLess(int a, int b) const; // display order of two stored rows (sort, then stored order)
    int compareGroups(const GroupKey &a, const GroupKey &b) const;
    bool groupsDescending() const;
    GroupKey keyOf(int storedRow) const;

    void rebuild();
    void regroup(std::vector<int> rows);
    void rebuildGroupIds();
    // The list a visible item lies in, and where.
    std::vector<int> &listOf(int group) { return group < 0 ? m_rows : m_groups[size_t(group)].rows; }
    QModelIndex parentOf(int group) const { return group < 0 ? QModelIndex() : createIndex(group, 0, quintptr(0)); }
    qsizetype insertPosition(const std::vector<int> &list, int storedRow) const;
    // Where a group with this key is or would go; found says which.
    int groupPosition(const GroupKey &key, bool *found) const;
    struct Place
    {
        int group = -1; // -1: the top level
        qsizetype row = -1;
    };
    std::optional<Place> placeOf(int storedRow, bool searchAll) const;

    void insertItem(int storedRow);
    void removeItem(const Place &place);
    void updateItem(int storedRow);
    int ensureGroup(const GroupKey &key);
    void dropGroupIfEmpty(int group);

    void sourceRowsInserted(const QModelIndex &parent, int first, int last);
    void sourceRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last);
    void sourceRowsRemoved(const QModelIndex &parent, int first, int last);
    void sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles);
    void shiftRows(int from, int by);

    ItemTableModel &m_source;
    const ItemTable &m_table;

    LikePattern m_filter;
    bool m_filterOn = false;
    ItemSearchIndex m_search;
    ItemColumnFilters m_columnFilters;
    mutable QIcon m_filterIcon;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    int m_groupColumn = -1;
    bool m_flat = false;

    std::function<QDateTime()> m_now = [] { return QDateTime::currentDateTime(); };
    Qt::DayOfWeek m_firstDayOfWeek = Qt::Monday;
    RelativeDays m_days{QDate::currentDate(), Qt::Monday};
    DateRanges m_ranges{QDate::currentDate(), Qt::Monday};

    std::function<QString(const QString &)> m_translate = [](const QString &text) { return text; };
    QString m_countFormat = QStringLiteral(",0 Items");
    mutable QHash<QString, QString> m_words; // translations of the fixed words, per arrangement

    std::vector<int> m_rows;     // the items shown when not grouped (or flat), in display order
    std::vector<Group> m_groups; // when grouped (also kept while flat), in display order
    QHash<quintptr, int> m_groupById;
    quintptr m_nextGroupId = 1;
    std::vector<double> m_sizes; // ItemSize of every stored row, for the sum of the shown ones
    bool m_sizesStale = true;
    int m_itemCount = 0;
    double m_sizeSum = 0;
};
