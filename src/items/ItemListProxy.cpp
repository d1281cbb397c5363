/*
 * Presents the item table as a filtered, sorted and optionally grouped model of stored row
 * numbers. rebuild resets everything from the table: it filters by the text pattern and the column
 * filters, totals sizes, sorts, and then keeps one flat list or splits the rows into groups
 * ordered by key. The source model's inserts, removals and data changes are then applied one item
 * at a time with insert, remove and move signals. These use binary searches that rely on every
 * list staying sorted by rowLess. Top-level indexes carry internal id 0 and item rows the id of
 * their group; m_groupById maps ids to group positions and is rebuilt whenever groups are
 * inserted, removed or reordered.
 */
#include "ItemListProxy.h"

#include "Glyphs.h"
#include "ItemTableModel.h"
#include "SummaryFormat.h"
#include "core/SharedState.h"

#include <algorithm>

namespace {
// An empty role list means every role may have changed, so it counts as a change of values. Only a
// non-empty list without EditRole counts as a display-only change.
bool onlyDisplayChanged(const QList<int> &roles)
{
    return !roles.isEmpty() && !roles.contains(Qt::EditRole);
}
}

ItemListProxy::ItemListProxy(ItemTableModel &source, QObject *parent)
    : QAbstractItemModel(parent), m_source(source), m_table(source.table())
{
    // The text search index is rebuilt here only if one existed; otherwise rebuild builds it once
    // a pattern is set.
    connect(&source, &QAbstractItemModel::modelReset, this, [this] {
        m_sizesStale = true;
        if (m_search.isBuilt())
            m_search.build(m_table);
        rebuild();
    });
    connect(&source, &QAbstractItemModel::rowsInserted, this, &ItemListProxy::sourceRowsInserted);
    connect(&source, &QAbstractItemModel::rowsAboutToBeRemoved, this, &ItemListProxy::sourceRowsAboutToBeRemoved);
    connect(&source, &QAbstractItemModel::rowsRemoved, this, &ItemListProxy::sourceRowsRemoved);
    connect(&source, &QAbstractItemModel::dataChanged, this, &ItemListProxy::sourceDataChanged);
    connect(&source, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
    rebuild();
}

// --- arrangement

void ItemListProxy::setFilterPattern(const QString &pattern)
{
    setArrangement(pattern, m_sortColumn, m_sortOrder, m_groupColumn);
}

void ItemListProxy::sort(int column, Qt::SortOrder order)
{
    setArrangement(filterPattern(), column, order, m_groupColumn);
}

void ItemListProxy::setGroupColumn(int column)
{
    setArrangement(filterPattern(), m_sortColumn, m_sortOrder, column);
}

void ItemListProxy::setColumnFilters(const ItemColumnFilters &filters)
{
    setArrangement(filterPattern(), m_sortColumn, m_sortOrder, m_groupColumn, filters);
}

void ItemListProxy::setArrangement(const QString &filterPattern, int sortColumn, Qt::SortOrder sortOrder, int groupColumn)
{
    setArrangement(filterPattern, sortColumn, sortOrder, groupColumn, m_columnFilters);
}

void ItemListProxy::setArrangement(const QString &filterPattern, int sortColumn, Qt::SortOrder sortOrder, int groupColumn,
                                   const ItemColumnFilters &columnFilters)
{
    // The filtered columns are compared before and after, so the header icons are refreshed only
    // when that set changes.
    const QList<int> filteredBefore = m_columnFilters.columns();
    m_columnFilters = columnFilters;
    m_filterOn = !filterPattern.isEmpty();
    m_filter = LikePattern(filterPattern);
    // A sort column out of range becomes -1 (no sort), and a column that cannot be grouped becomes
    // -1 (no grouping).
    m_sortColumn = sortColumn >= 0 && sortColumn < ItemTableModel::ColumnCount ? sortColumn : -1;
    m_sortOrder = sortOrder;
    m_groupColumn = IsGroupableColumn(groupColumn) ? groupColumn : -1;
    rebuild();
    if (filteredBefore != m_columnFilters.columns())
        emit headerDataChanged(Qt::Horizontal, 0, ItemTableModel::ColumnCount - 1);
}

void ItemListProxy::setFlat(bool flat)
{
    if (flat == m_flat)
        return;
    m_flat = flat;
    // Without grouping both forms are the same rows.
    if (m_groupColumn < 0)
        return;
    rebuild();
}

void ItemListProxy::setClock(std::function<QDateTime()> now, Qt::DayOfWeek firstDayOfWeek)
{
    m_now = std::move(now);
    m_firstDayOfWeek = firstDayOfWeek;
    // The relative days and date ranges follow the new clock. A reset happens only when the groups
    // or filters depend on dates.
    m_days = RelativeDays(m_now().date(), m_firstDayOfWeek);
    m_ranges = DateRanges(m_now().date(), m_firstDayOfWeek);
    if ((isGrouped() && m_groupColumn == ItemTableModel::ColLastUsed) || m_columnFilters.hasDateFilter())
        rebuild();
}

bool ItemListProxy::refreshDay()
{
    // Returns true only when it rebuilt. Otherwise the date values are moved to the new day
    // without any reset, since nothing shown depends on them.
    if (m_now().date() == m_days.today()) 
        return false;
    if ((isGrouped() && m_groupColumn == ItemTableModel::ColLastUsed) || m_columnFilters.hasDateFilter()) {
        rebuild();
        return true;
    }
    m_days = RelativeDays(m_now().date(), m_firstDayOfWeek);
    m_ranges = DateRanges(m_now().date(), m_firstDayOfWeek);
    return false;
}

void ItemListProxy::setTexts(std::function<QString(const QString &)> translate, const QString &countFormat)
{
    m_translate = std::move(translate);
    m_countFormat = countFormat;
    m_words.clear();
    if (isGrouped() && !m_groups.empty())
        emit dataChanged(index(0, 0), index(int(m_groups.size()) - 1, ItemTableModel::ColumnCount - 1));
}

// --- the order and the groups

const ItemRecord &ItemListProxy::record(int storedRow) const
{
    return m_table.storedRecord(storedRow);
}

bool ItemListProxy::passes(int storedRow) const
{
    // The pattern is matched against the row's text from the search index. The column filters see
    // the record with the current date ranges.
    if (m_filterOn && !m_filter.matches(m_search.at(storedRow)))
        return false;
    return m_columnFilters.isEmpty() || m_columnFilters.passes(record(storedRow), m_ranges);
}

// The folded texts lie apart in memory, so a pass over all of them mostly waits for memory: the text a few
// rows ahead is fetched early.
void ItemListProxy::prefetchText(int storedRow, int count) const
{
    // Fetches 8 rows ahead while that row exists: with a count of 10, rows 0 and 1 prefetch rows 8
    // and 9, and later rows prefetch nothing.
    constexpr int Ahead = 8;
    if (storedRow + Ahead < count)
        __builtin_prefetch(m_search.at(storedRow + Ahead).latin1().data());
}

double ItemListProxy::sizeOf(int storedRow) const
{
    return record(storedRow).values.number(fItemSize);
}

bool ItemListProxy::rowLess(int a, int b) const
{
    // Equal values, or no sort column, fall back to stored row order. This makes the order strict
    // and total, so std::sort and lower_bound agree on one position for each row.
    if (m_sortColumn >= 0 && a != b) {
        const int c = CompareColumnValues(record(a), record(b), m_sortColumn);
        if (c != 0)
            return m_sortOrder == Qt::AscendingOrder ? c < 0 : c > 0;
    }
    return a < b;
}

// Groups follow their column's order when the list is sorted by it. Otherwise they are ascending, except
// the dates of Last Used, which start with the newest.
bool ItemListProxy::groupsDescending() const
{
    // Sorted by Size descending and grouped by Size, the groups run descending. Grouped by Last
    // Used and sorted by another column, they run newest first.
    if (m_sortColumn == m_groupColumn)
        return m_sortOrder == Qt::DescendingOrder;
    return m_groupColumn == ItemTableModel::ColLastUsed;
}

int ItemListProxy::compareGroups(const GroupKey &a, const GroupKey &b) const
{
    const int c = CompareGroupKeys(a, b);
    return groupsDescending() ? -c : c;
}

GroupKey ItemListProxy::keyOf(int storedRow) const
{
    return GroupKeyOf(record(storedRow), m_groupColumn, m_days);
}

void ItemListProxy::rebuild()
{
    // A full reset. The cached translations of group words are dropped too, and the date values
    // are taken anew from the clock.
    beginResetModel();
    m_words.clear();
    m_days = RelativeDays(m_now().date(), m_firstDayOfWeek);
    m_ranges = DateRanges(m_now().date(), m_firstDayOfWeek);
    const int count = m_table.storedCount();
    if (m_filterOn && !m_search.isBuilt())
        m_search.build(m_table);
    // The sizes follow every change one by one; only a new table (or the first build) reads them all.
    if (m_sizesStale || int(m_sizes.size()) != count) {
        m_sizes.resize(size_t(count));
        for (int r = 0; r < count; ++r)
            m_sizes[size_t(r)] = sizeOf(r);
        m_sizesStale = false;
    }
    std::vector<int> rows;
    rows.reserve(size_t(count));
    m_itemCount = 0;
    m_sizeSum = 0;
    // One pass filters and totals, so the summaries cover only the rows that pass.
    for (int r = 0; r < count; ++r) {
        if (m_filterOn)
            prefetchText(r, count);
        if (!passes(r))
            continue;
        rows.push_back(r);
        m_sizeSum += m_sizes[size_t(r)];
    }
    m_itemCount = int(rows.size());
    // SortRowsByNumberColumn is tried first. When it returns false, a comparison sort with rowLess
    // orders the rows instead.
    if (m_sortColumn >= 0 && !SortRowsByNumberColumn(rows, m_table, m_sortColumn, m_sortOrder))
        std::sort(rows.begin(), rows.end(), [this](int a, int b) { return rowLess(a, b); });
    m_rows.clear();
    m_groups.clear();
    if (isGrouped())
        regroup(std::move(rows));
    else
        m_rows = std::move(rows);
    // The id map has to be rebuilt here, because the groups were just replaced.
    rebuildGroupIds();
    endResetModel();
    // Emitted after the reset ends, so listeners such as the footer read the new totals.
    emit summariesChanged();
}

void ItemListProxy::regroup(std::vector<int> rows)
{
    QHash<QString, int> byText;
    QHash<int, int> byRank;
    // Word columns and the content type are grouped by their rank, the others by their text. The
    // rows arrive sorted, so each group's list stays in rowLess order as rows are appended.
    const bool ranked = GroupValueIsWord(m_groupColumn) || m_groupColumn == ItemTableModel::ColContentType;
    for (int r : rows) {
        GroupKey key = keyOf(r);
        int *found = ranked ? (byRank.contains(key.rank) ? &byRank[key.rank] : nullptr)
                            : (byText.contains(key.text) ? &byText[key.text] : nullptr);
        if (!found) {
            const int g = int(m_groups.size());
            if (ranked)
                byRank.insert(key.rank, g);
            else
                byText.insert(key.text, g);
            // Each new group takes the next value of the increasing id counter. That id, not the
            // group's position, is what child indexes carry.
            m_groups.push_back({m_nextGroupId++, std::move(key), {}});
            m_groups.back().rows.push_back(r);
            continue;
        }
        m_groups[size_t(*found)].rows.push_back(r);
    }
    // The groups are put in key order once all rows are placed; groupPosition's binary search
    // relies on this order.
    std::sort(m_groups.begin(), m_groups.end(),
              [this](const Group &a, const Group &b) { return compareGroups(a.key, b.key) < 0; });
}

void ItemListProxy::rebuildGroupIds()
{
    m_groupById.clear();
    m_groupById.reserve(qsizetype(m_groups.size()));
    for (size_t g = 0; g < m_groups.size(); ++g)
        m_groupById.insert(m_groups[g].id, int(g));
}

qsizetype ItemListProxy::insertPosition(const std::vector<int> &list, int storedRow) const
{
    // Gives the first position not before the row. The list must be sorted by rowLess with the
    // values as they are now.
    const auto at = std::lower_bound(list.begin(), list.end(), storedRow, [this](int a, int b) { return rowLess(a, b); });
    return at - list.begin();
}

int ItemListProxy::groupPosition(const GroupKey &key, bool *found) const
{
    const auto at = std::lower_bound(m_groups.begin(), m_groups.end(), key,
                                     [this](const Group &g, const GroupKey &k) { return compareGroups(g.key, k) < 0; });
    *found = at != m_groups.end() && at->key == key;
    return int(at - m_groups.begin());
}

std::optional<ItemListProxy::Place> ItemListProxy::placeOf(int storedRow, bool searchAll) const
{
    // A linear search. It is needed when changed values have moved the row out of the place a
    // binary search would look.
    if (searchAll) {
        auto find = [&](const std::vector<int> &list) { return std::find(list.begin(), list.end(), storedRow) - list.begin(); };
        if (!isGrouped()) {
            const qsizetype at = find(m_rows);
            return at < qsizetype(m_rows.size()) ? std::optional<Place>({-1, at}) : std::nullopt;
        }
        for (size_t g = 0; g < m_groups.size(); ++g) {
            const qsizetype at = find(m_groups[g].rows);
            if (at < qsizetype(m_groups[g].rows.size()))
                return Place{int(g), at};
        }
        return std::nullopt;
    }
    // The fast path. It fails when the row's key or sort value has changed since it was placed, or
    // when the row is not shown.
    int group = -1;
    if (isGrouped()) {
        bool found = false;
        group = groupPosition(keyOf(storedRow), &found);
        if (!found)
            return std::nullopt;
    }
    const std::vector<int> &list = group < 0 ? m_rows : m_groups[size_t(group)].rows;
    const qsizetype at = insertPosition(list, storedRow);
    if (at < qsizetype(list.size()) && list[size_t(at)] == storedRow)
        return Place{group, at};
    return std::nullopt;
}

// --- single changes

int ItemListProxy::ensureGroup(const GroupKey &key)
{
    bool found = false;
    const int g = groupPosition(key, &found);
    if (found)
        return g;
    // The new group row is inserted at its sorted position. The ids are rebuilt before
    // endInsertRows, so views asking for parents during the signal find the new positions.
    beginInsertRows({}, g, g);
    m_groups.insert(m_groups.begin() + g, Group{m_nextGroupId++, key, {}});
    rebuildGroupIds();
    endInsertRows();
    return g;
}

void ItemListProxy::dropGroupIfEmpty(int group)
{
    // A group of -1 is the flat list, which is never dropped.
    if (group < 0 || !m_groups[size_t(group)].rows.empty())
        return;
    beginRemoveRows({}, group, group);
    m_groups.erase(m_groups.begin() + group);
    rebuildGroupIds();
    endRemoveRows();
}

void ItemListProxy::insertItem(int storedRow)
{
    if (!passes(storedRow))
        return;
    int group = -1;
    if (isGrouped()) {
        // The first item after midnight: the date groups of the whole list move on by a day.
        if (m_groupColumn == ItemTableModel::ColLastUsed && m_now().date() != m_days.today()) {
            rebuild();
            return;
        }
        group = ensureGroup(keyOf(storedRow));
    }
    std::vector<int> &list = listOf(group);
    const qsizetype at = insertPosition(list, storedRow);
    beginInsertRows(parentOf(group), int(at), int(at));
    list.insert(list.begin() + at, storedRow);
    endInsertRows();
    ++m_itemCount;
    // The caller must already have stored this row's size in m_sizes.
    m_sizeSum += m_sizes[size_t(storedRow)];
    emit summariesChanged();
}

void ItemListProxy::removeItem(const Place &place)
{
    std::vector<int> &list = listOf(place.group);
    const int storedRow = list[size_t(place.row)];
    beginRemoveRows(parentOf(place.group), int(place.row), int(place.row));
    list.erase(list.begin() + place.row);
    endRemoveRows();
    dropGroupIfEmpty(place.group);
    --m_itemCount;
    m_sizeSum -= m_sizes[size_t(storedRow)];
    emit summariesChanged();
}

void ItemListProxy::updateItem(int storedRow)
{
    // The old size is kept so the total changes by the difference, even when the item then leaves
    // the list.
    const double oldSize = m_sizes[size_t(storedRow)];
    m_sizes[size_t(storedRow)] = sizeOf(storedRow);
    // Its values have changed already: when its place still follows from them (the order and the group
    // did not change) a binary search finds it, else it is searched for among the row numbers.
    std::optional<Place> place = placeOf(storedRow, false);
    if (!place)
        place = placeOf(storedRow, true);
    // Not found among the shown rows means the item was hidden; insertItem adds it only if it now
    // passes.
    if (!place) {
        insertItem(storedRow);
        return;
    }
    // A size going from 100 to 150 adds 50 to the sum, whether or not the item moves.
    if (m_sizes[size_t(storedRow)] != oldSize) {
        m_sizeSum += m_sizes[size_t(storedRow)] - oldSize;
        emit summariesChanged();
    }
    if (!passes(storedRow)) {
        removeItem(*place);
        return;
    }
    if (isGrouped() && m_groupColumn == ItemTableModel::ColLastUsed && m_now().date() != m_days.today()) {
        rebuild();
        return;
    }
    int group = place->group;
    const qsizetype from = place->row;
    // The old group is remembered by id, since ensureGroup may insert a group before it. Example:
    // an item in group 3, with a new group inserted at 1, is looked up again at 4.
    const quintptr oldGroupId = group < 0 ? 0 : m_groups[size_t(group)].id;
    int target = group;
    if (group >= 0) {
        const GroupKey key = keyOf(storedRow);
        if (!(key == m_groups[size_t(group)].key)) {
            target = ensureGroup(key);
            group = m_groupById.value(oldGroupId);
        }
    }
    std::vector<int> &source = listOf(group);
    if (target == group) {
        // If the item still sorts between its neighbours in the same group, it stays put and only
        // its row is repainted.
        const bool afterPrevious = from == 0 || rowLess(source[size_t(from) - 1], storedRow);
        const bool beforeNext = from + 1 >= qsizetype(source.size()) || rowLess(storedRow, source[size_t(from) + 1]);
        if (afterPrevious && beforeNext) {
            const QModelIndex parent = parentOf(group);
            emit dataChanged(index(int(from), 0, parent), index(int(from), ItemTableModel::ColumnCount - 1, parent));
            return;
        }
    }
    // Where it goes among the others, counted without it.
    source.erase(source.begin() + from);
    std::vector<int> &destination = listOf(target);
    const qsizetype to = insertPosition(destination, storedRow);
    source.insert(source.begin() + from, storedRow);
    // beginMoveRows counts the destination with the item still in place, so a move down within one
    // list needs one more. From 2 to 5, counted without it, gives 6.
    const int destinationChild = target == group && to > from ? int(to) + 1 : int(to);
    beginMoveRows(parentOf(group), int(from), int(from), parentOf(target), destinationChild);
    source.erase(source.begin() + from);
    destination.insert(destination.begin() + to, storedRow);
    endMoveRows();
    const QModelIndex parent = parentOf(target);
    emit dataChanged(index(int(to), 0, parent), index(int(to), ItemTableModel::ColumnCount - 1, parent));
    // The old group's position is looked up again, since a group may have been inserted before it.
    // A group no longer found gives -1, which drops nothing.
    dropGroupIfEmpty(m_groupById.value(oldGroupId, -1));
}

// --- following the item model

void ItemListProxy::shiftRows(int from, int by)
{
    // Every stored row number at or after from moves by the given amount, in the flat list and in
    // each group.
    auto shift = [&](std::vector<int> &list) {
        for (int &r : list)
            if (r >= from)
                r += by;
    };
    shift(m_rows);
    for (Group &g : m_groups)
        shift(g.rows);
}

void ItemListProxy::sourceRowsInserted(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid())
        return;
    const int count = last - first + 1;
    // Rows added after the last stored row leave every existing number unchanged, so no shift is
    // needed.
    const bool appended = first == int(m_sizes.size());
    m_sizes.insert(m_sizes.begin() + first, size_t(count), 0.0);
    m_search.insertRows(m_table, first, count);
    if (!appended)
        shiftRows(first, count);
    // Each new row's size is read before insertItem adds it to the sum. Each row is then placed
    // and signalled on its own.
    for (int r = first; r <= last; ++r) {
        m_sizes[size_t(r)] = sizeOf(r);
        insertItem(r);
    }
}

void ItemListProxy::sourceRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid())
        return;
    // This runs while the rows are still in the table, so their values and filter result can be
    // read to find them.
    for (int r = last; r >= first; --r) {
        // A hidden item stayed hidden: its values have not changed since the filter last saw them.
        if (!passes(r))
            continue;
        std::optional<Place> place = placeOf(r, false);
        if (!place)
            place = placeOf(r, true);
        if (place)
            removeItem(*place);
    }
}

void ItemListProxy::sourceRowsRemoved(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid())
        return;
    // After a removal the stored numbers above the removed range move down. Removing rows 10 to 12
    // turns row 13 into row 10.
    m_sizes.erase(m_sizes.begin() + first, m_sizes.begin() + last + 1);
    m_search.removeRows(first, last - first + 1);
    // Removing the last rows leaves no higher numbers to shift.
    if (first < int(m_sizes.size()))
        shiftRows(last + 1, -(last - first + 1));
}

void ItemListProxy::sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    if (onlyDisplayChanged(roles)) {
        // A new display format: nothing moves, every row is painted again.
        const int rows = rowCount();
        if (rows > 0)
            emit dataChanged(index(0, 0), index(rows - 1, ItemTableModel::ColumnCount - 1), roles);
        return;
    }
    // The search text is updated first, so the filter check inside updateItem sees the new text.
    for (int r = topLeft.row(); r <= bottomRight.row(); ++r) {
        m_search.updateRow(m_table, r);
        updateItem(r);
    }
}

// --- rows and items

int ItemListProxy::storedRowAt(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return -1;
    // In a flat list, top-level rows are items. In a grouped list, id 0 marks a group row, which
    // has no stored row.
    const quintptr id = index.internalId();
    if (!isGrouped())
        return index.row() < int(m_rows.size()) ? m_rows[size_t(index.row())] : -1;
    if (id == 0)
        return -1;
    const int g = m_groupById.value(id, -1);
    if (g < 0 || index.row() >= int(m_groups[size_t(g)].rows.size()))
        return -1;
    return m_groups[size_t(g)].rows[size_t(index.row())];
}

QModelIndex ItemListProxy::indexOfStoredRow(int storedRow, int column) const
{
    // A row that is hidden by the filters or out of range gets no index.
    if (storedRow < 0 || storedRow >= m_table.storedCount() || !passes(storedRow))
        return {};
    std::optional<Place> place = placeOf(storedRow, false);
    if (!place)
        place = placeOf(storedRow, true);
    if (!place)
        return {};
    return index(int(place->row), column, parentOf(place->group));
}

int ItemListProxy::groupOfKey(const GroupKey &key) const
{
    if (!isGrouped())
        return -1;
    bool found = false;
    const int g = groupPosition(key, &found);
    return found ? g : -1;
}

QString ItemListProxy::groupCaption(int group) const
{
    if (!isGrouped() || group < 0 || group >= int(m_groups.size()))
        return {};
    const Group &g = m_groups[size_t(group)];
    QString value = GroupValueText(m_groupColumn, g.key);
    // Each word is translated once and cached in m_words. The cache is cleared by setTexts and
    // rebuild.
    if (GroupValueIsWord(m_groupColumn)) {
        auto known = m_words.constFind(value);
        if (known == m_words.constEnd())
            known = m_words.insert(value, m_translate(value));
        value = *known;
    }
    const QString header = m_source.headerData(m_groupColumn, Qt::Horizontal).toString();
    QString caption;
    // Content-type groups show only the formatted count in parentheses. Other groups show the
    // header, the value and then the count.
    if (m_groupColumn != ItemTableModel::ColContentType)
        caption = header + QStringLiteral(": ") + value + QLatin1Char(' ');
    return caption + QLatin1Char('(') + FormatSummary(m_countFormat, double(g.rows.size())) + QLatin1Char(')');
}

QModelIndex ItemListProxy::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column >= ItemTableModel::ColumnCount)
        return {};
    if (!parent.isValid()) {
        const int rows = isGrouped() ? int(m_groups.size()) : int(m_rows.size());
        return row < rows ? createIndex(row, column, quintptr(0)) : QModelIndex();
    }
    if (!isGroupRow(parent) || parent.column() != 0 || parent.row() >= int(m_groups.size()))
        return {};
    const Group &g = m_groups[size_t(parent.row())];
    // A child index carries its group's id rather than its position, so parent() still finds the
    // group after groups are inserted or removed.
    return row < int(g.rows.size()) ? createIndex(row, column, g.id) : QModelIndex();
}

QModelIndex ItemListProxy::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == 0 || !isGrouped())
        return {};
    const int g = m_groupById.value(child.internalId(), -1);
    // The id map turns the child's id into the group's current position, which becomes the
    // parent's row.
    return g < 0 ? QModelIndex() : createIndex(g, 0, quintptr(0));
}

int ItemListProxy::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return isGrouped() ? int(m_groups.size()) : int(m_rows.size());
    if (!isGroupRow(parent) || parent.column() != 0 || parent.row() >= int(m_groups.size()))
        return 0;
    return int(m_groups[size_t(parent.row())].rows.size());
}

int ItemListProxy::columnCount(const QModelIndex &) const
{
    return ItemTableModel::ColumnCount;
}

bool ItemListProxy::hasChildren(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return rowCount() > 0;
    return isGroupRow(parent) && parent.column() == 0;
}

QVariant ItemListProxy::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (isGroupRow(index)) {
        if (index.row() >= int(m_groups.size()))
            return {};
        const Group &g = m_groups[size_t(index.row())];
        switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return groupCaption(index.row());
        case Qt::DecorationRole:
            // A content-type group takes its decoration from its first item.
            if (m_groupColumn == ItemTableModel::ColContentType && !g.rows.empty())
                return m_source.data(m_source.index(g.rows.front(), ItemTableModel::ColContentType), role);
            return {};
        case IsGroupRole:
            return true;
        case GroupCountRole:
            return int(g.rows.size());
        default:
            return {};
        }
    }
    const int storedRow = storedRowAt(index);
    if (storedRow < 0)
        return {};
    switch (role) {
    case IsGroupRole:
        return false;
    case StoredRowRole:
        return storedRow;
    case ItemIdRole:
        return record(storedRow).values[fID];
    default:
        // Other roles are forwarded to the source at the stored row, in the same column.
        return m_source.data(m_source.index(storedRow, index.column()), role);
    }
}

QVariant ItemListProxy::headerData(int section, Qt::Orientation orientation, int role) const
{
    // A filtered column says so in its header.
    if (role == Qt::DecorationRole && orientation == Qt::Horizontal && m_columnFilters.isFiltered(section)) {
        // The glyph is made on first use and then reused for every filtered header.
        if (m_filterIcon.isNull())
            m_filterIcon = Glyphs::filter();
        return m_filterIcon;
    }
    // A click on a header sorts ascending, Last Used newest first, whatever the order shown before.
    if (role == Qt::InitialSortOrderRole && orientation == Qt::Horizontal)
        return int(section == ItemTableModel::ColLastUsed ? Qt::DescendingOrder : Qt::AscendingOrder);
    return m_source.headerData(section, orientation, role);
}

bool ItemListProxy::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    return m_source.setHeaderData(section, orientation, value, role);
}

Qt::ItemFlags ItemListProxy::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (isGroupRow(index))
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Asked for every row at each layout of the list: the same for all rows, so no source index is made.
    return storedRowAt(index) >= 0 ? ItemTableModel::itemFlags(index.column()) : Qt::NoItemFlags;
}

bool ItemListProxy::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const int storedRow = storedRowAt(index);
    // Group rows map to no stored row, so they cannot be edited; an item edit goes to the source
    // at its stored row.
    return storedRow >= 0 && m_source.setData(m_source.index(storedRow, index.column()), value, role);
}
