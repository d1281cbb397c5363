/*
 * Keeps the per-column filters of the item list and tests records against them. m_values holds the
 * accepted texts of the value columns and m_ranges the date ranges of Last Used. The setters send
 * each column to its own map only, and they remove the entry when given nothing, so a key in
 * either map means a non-empty filter. passes requires a match in every filtered column, and
 * distinctValues counts the values a filter list can offer.
 */
#include "ItemColumnFilters.h"

#include "ItemTableModel.h"

#include <QHash>

#include <algorithm>
#include <limits>

bool ItemColumnFilters::isFilterable(int column)
{
    switch (column) {
    case ItemTableModel::ColCopiedFrom:
    case ItemTableModel::ColApplicationName:
    case ItemTableModel::ColGroup:
    case ItemTableModel::ColWithReminder:
    case ItemTableModel::ColLastUsed:
        return true;
    default:
        return false;
    }
}

bool ItemColumnFilters::isDateColumn(int column)
{
    return column == ItemTableModel::ColLastUsed;
}

QString ItemColumnFilters::valueOf(const ItemRecord &record, int column)
{
    if (column == ItemTableModel::ColWithReminder)
        return record.values.number(fWithReminder) == 4 ? QStringLiteral("Yes") : QStringLiteral("No");
    return record.values.text(ItemTableModel::fieldOf(column));
}

std::vector<ItemColumnFilters::Value> ItemColumnFilters::distinctValues(const ItemTable &table, int column, int limit)
{
    QHash<QString, int> counts;
    for (int r = 0, n = table.storedCount(); r < n; ++r)
        ++counts[valueOf(table.storedRecord(r), column)];
    std::vector<Value> values;
    values.reserve(size_t(counts.size()));
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        values.push_back({it.key(), it.value()});
    // Count descending, then text ignoring case, then exact text. For example, {b:3, A:3, a:3,
    // c:5} sorts to c, A, a, b, because "A" and "a" tie without case and then "A" comes first by
    // code unit.
    std::sort(values.begin(), values.end(), [](const Value &a, const Value &b) {
        if (a.count != b.count)
            return a.count > b.count;
        const int c = QString::compare(a.text, b.text, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.text < b.text;
    });
    // A negative limit keeps every value.
    if (limit >= 0 && int(values.size()) > limit)
        values.resize(size_t(limit));
    return values;
}

void ItemColumnFilters::setValues(int column, const QStringList &values)
{
    // Any of these removes the value filter: an empty list, a column without a filter list, or the
    // date column, whose filter goes through setRanges.
    if (values.isEmpty() || !isFilterable(column) || isDateColumn(column)) {
        m_values.remove(column);
        return;
    }
    m_values.insert(column, QSet<QString>(values.begin(), values.end()));
}

void ItemColumnFilters::setRanges(int column, const QList<DateRange> &ranges)
{
    if (ranges.isEmpty() || !isDateColumn(column)) {
        m_ranges.remove(column);
        return;
    }
    m_ranges.insert(column, ranges);
}

void ItemColumnFilters::clear(int column)
{
    m_values.remove(column);
    m_ranges.remove(column);
}

QStringList ItemColumnFilters::values(int column) const
{
    // Sorted because the order of a QSet's elements is unspecified.
    QStringList list(m_values.value(column).begin(), m_values.value(column).end());
    list.sort();
    return list;
}

QList<int> ItemColumnFilters::columns() const
{
    // The union of both maps' keys, without duplicates, in ascending order.
    QList<int> list = m_values.keys();
    for (int c : m_ranges.keys())
        if (!list.contains(c))
            list.append(c);
    std::sort(list.begin(), list.end());
    return list;
}

bool ItemColumnFilters::passes(const ItemRecord &record, const DateRanges &days) const
{
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        if (!it.value().contains(valueOf(record, it.key())))
            return false;
    for (auto it = m_ranges.cbegin(); it != m_ranges.cend(); ++it) {
        const ItemField field = ItemTableModel::fieldOf(it.key());
        // A null date is passed to DateRanges::contains as NaN rather than as its stored number.
        const double day = record.values.isNull(field) ? std::numeric_limits<double>::quiet_NaN() : record.values.number(field);
        const QList<DateRange> &ranges = it.value();
        // The date must fall in at least one ticked range of each date column.
        if (std::none_of(ranges.begin(), ranges.end(), [&](DateRange r) { return days.contains(r, day); }))
            return false;
    }
    return true;
}
