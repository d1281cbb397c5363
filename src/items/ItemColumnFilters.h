#pragma once
#include "DateRanges.h"
#include "core/repository/ItemTable.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

// The filters set on columns of the item list (ItemTableModel columns), beside the text filter: for a text
// column the values ticked in its filter list, for Last Used the date ranges ticked. An item passes when,
// in every filtered column, its value is one of the ticked ones (or its date lies in one of the ranges).
// A column without a filter, or with nothing ticked, lets every item pass ("(All)").
class ItemColumnFilters
{
public:
    // Columns that offer a filter list: Copied From, Application Name, Group, Reminder (values), Last Used
    // (date ranges).
    static bool isFilterable(int column);
    static bool isDateColumn(int column);

    // The value an item has in a column's filter list: the text as shown ("" for none), "Yes"/"No" for the
    // Reminder column.
    static QString valueOf(const ItemRecord &record, int column);
    // The distinct values of a column over the table with how many items have each, the most frequent
    // first (then by text), at most limit of them.
    struct Value
    {
        QString text;
        int count = 0;
    };
    static std::vector<Value> distinctValues(const ItemTable &table, int column, int limit);

    // --- the filters
    void setValues(int column, const QStringList &values); // empty: no filter on the column
    void setRanges(int column, const QList<DateRange> &ranges);
    void clear(int column);
    void clearAll() { m_values.clear(); m_ranges.clear(); }
    bool isEmpty() const { return m_values.isEmpty() && m_ranges.isEmpty(); }
    bool isFiltered(int column) const { return m_values.contains(column) || m_ranges.contains(column); }
    bool hasDateFilter() const { return !m_ranges.isEmpty(); }
    QStringList values(int column) const;
    QList<DateRange> ranges(int column) const { return m_ranges.value(column); }
    QList<int> columns() const;

    bool passes(const ItemRecord &record, const DateRanges &days) const;

    bool operator==(const ItemColumnFilters &other) const { return m_values == other.m_values && m_ranges == other.m_ranges; }

private:
    QMap<int, QSet<QString>> m_values;
    QMap<int, QList<DateRange>> m_ranges;
};
