/*
 * Compares, sorts and groups item records by a column of the item list. ItemTableModel::fieldOf
 * maps each column to its record field, and the field's declared type chooses the comparison:
 * texts ignore case, other fields compare as numbers with null first. GroupKeyOf turns a record
 * into a rank or a text, CompareGroupKeys orders the keys, and GroupValueText turns a key back
 * into the words of a group row. GroupKeyOf and GroupValueText must therefore agree on each
 * column's ranks.
 */
#include "ItemColumnValues.h"

#include "ItemTableModel.h"

#include <algorithm>

namespace {
constexpr int ReminderSet = 4;

// Returns a reference into the variant, without a copy, so the variant must outlive its use. Any
// other type, invalid included, gives the shared empty string, which makes null and empty compare
// equal.
const QString &textOf(const QVariant &value)
{
    static const QString empty;
    return value.typeId() == QMetaType::QString ? *static_cast<const QString *>(value.constData()) : empty;
}

template <typename T>
int compareNumbers(T a, T b)
{
    // Uses only <, so it also works on bools: false comes before true.
    return a < b ? -1 : (b < a ? 1 : 0);
}
}

int CompareColumnValues(const ItemRecord &a, const ItemRecord &b, int column)
{
    const ItemField field = ItemTableModel::fieldOf(column);
    // Short texts are compared where they are kept, without a copy into a QVariant.
    if (ItemFieldDefs()[size_t(field)].type == FieldType::String)
        return QString::compare(a.values.text(field), b.values.text(field), Qt::CaseInsensitive);
    if (ItemFieldDefs()[size_t(field)].type == FieldType::WideMemo) {
        // Empty and null alike, both first.
        return QString::compare(textOf(a.values[field]), textOf(b.values[field]), Qt::CaseInsensitive);
    }
    // An unset value ranks first: compareNumbers(false, true) gives -1. Two unset values compare
    // equal.
    const bool aSet = !a.values.isNull(field), bSet = !b.values.isNull(field);
    if (!aSet || !bSet)
        return compareNumbers(aSet, bSet);
    return compareNumbers(a.values.number(field), b.values.number(field));
}

bool SortRowsByNumberColumn(std::vector<int> &rows, const ItemTable &table, int column, Qt::SortOrder order)
{
    const ItemField field = ItemTableModel::fieldOf(column);
    const FieldType type = ItemFieldDefs()[size_t(field)].type;
    if (type == FieldType::String || type == FieldType::WideMemo)
        return false;
    struct Keyed
    {
        bool set; // a null value comes first
        double value;
        int row;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(rows.size());
    // Each row's value is read once here instead of at every comparison of the sort.
    for (const int row : rows) {
        const ItemValues &values = table.storedRecord(row).values;
        keyed.push_back({!values.isNull(field), values.number(field), row});
    }
    const bool ascending = order == Qt::AscendingOrder;
    std::sort(keyed.begin(), keyed.end(), [ascending](const Keyed &a, const Keyed &b) {
        // Descending reverses the null placement too, so null values come last.
        if (a.set != b.set)
            return ascending ? a.set < b.set : a.set > b.set;
        if (a.value < b.value || b.value < a.value)
            return ascending ? a.value < b.value : a.value > b.value;
        // Equal values are ordered by row number, so the result does not depend on std::sort being
        // unstable.
        return a.row < b.row;
    });
    // keyed has one entry per input row, so rows is rewritten in place with the same size.
    for (size_t i = 0; i < keyed.size(); ++i)
        rows[i] = keyed[i].row;
    return true;
}

bool IsGroupableColumn(int column)
{
    return column >= 0 && column < ItemTableModel::ColumnCount && !ItemTableModel::isHiddenColumn(column)
        && column != ItemTableModel::ColItemSize;
}

GroupKey GroupKeyOf(const ItemRecord &record, int column, const RelativeDays &days)
{
    const QVariant &value = record.values[ItemTableModel::fieldOf(column)];
    switch (column) {
    case ItemTableModel::ColLastUsed:
        // A missing date groups as DateGroup::None; any other date groups by its relative day.
        return {value.isValid() ? int(days.groupOf(value.toDouble())) : int(DateGroup::None), {}};
    case ItemTableModel::ColProtected:
    case ItemTableModel::ColFavorite:
        return {value.toBool() ? 1 : 0, {}};
    case ItemTableModel::ColWithReminder:
        // Only ReminderSet counts as a reminder; every other value groups as No.
        return {value.toInt() == ReminderSet ? 1 : 0, {}};
    case ItemTableModel::ColContentType:
        // A missing kind gets rank -1, which sorts before every kind, and GroupValueText shows it
        // as an empty text.
        return {value.isValid() ? value.toInt() : -1, {}};
    default:
        // Every text column uses rank 0, so groups are ordered by their text alone.
        return {0, textOf(value)};
    }
}

int CompareGroupKeys(const GroupKey &a, const GroupKey &b)
{
    if (a.rank != b.rank)
        return a.rank < b.rank ? -1 : 1;
    // Case is ignored first, then exact text breaks the tie, so "abc" and "ABC" stay separate
    // groups in a fixed order.
    if (const int c = QString::compare(a.text, b.text, Qt::CaseInsensitive))
        return c;
    return QString::compare(a.text, b.text, Qt::CaseSensitive);
}

bool GroupValueIsWord(int column)
{
    return column == ItemTableModel::ColLastUsed || column == ItemTableModel::ColProtected
        || column == ItemTableModel::ColFavorite || column == ItemTableModel::ColWithReminder;
}

QString GroupValueText(int column, const GroupKey &key)
{
    switch (column) {
    case ItemTableModel::ColLastUsed:
        // Converts the rank stored by GroupKeyOf back into its DateGroup.
        return RelativeDays::caption(DateGroup(key.rank));
    case ItemTableModel::ColProtected:
    case ItemTableModel::ColFavorite:
    case ItemTableModel::ColWithReminder:
        return key.rank ? QStringLiteral("Yes") : QStringLiteral("No");
    case ItemTableModel::ColContentType:
        return key.rank < 0 ? QString() : QString::number(key.rank);
    default:
        return key.text;
    }
}
