/*
 * Holds the clipboard items in memory as shared, immutable records in stored order, each paired
 * with a sequence number in m_seq. IDs map to sequence numbers, and content hashes map to sequence
 * numbers in a multi-hash. A stored row is found by binary search of m_seq, which stays ascending
 * because sequence numbers only grow and erasing keeps the order. Each change bumps m_changeCount,
 * emits row-level and item-level signals, then runs the after-post or after-delete hook while
 * hooks are enabled.
 */
#include "core/repository/ItemTable.h"

#include <algorithm>

const std::vector<FieldDef> &ItemFieldDefs()
{
    // An entry's position is its ItemField value, because fitToField and appendItem index this
    // table by the field. The size is the maximum length of a String field and 0 for the other
    // types.
    static const std::vector<FieldDef> defs = {
        {QStringLiteral("ID"), FieldType::AutoInc, 0},
        {QStringLiteral("Caption"), FieldType::String, 255},
        {QStringLiteral("TheContent"), FieldType::WideMemo, 0},
        {QStringLiteral("LastUsed"), FieldType::DateTime, 0},
        {QStringLiteral("CopiedFrom"), FieldType::String, 255},
        {QStringLiteral("Group"), FieldType::String, 50},
        {QStringLiteral("ContentType"), FieldType::Integer, 0},
        {QStringLiteral("Protected"), FieldType::Boolean, 0},
        {QStringLiteral("Favorite"), FieldType::Boolean, 0},
        {QStringLiteral("TimesUsed"), FieldType::LargeInt, 0},
        {QStringLiteral("ApplicationName"), FieldType::String, 100},
        {QStringLiteral("ReminderDate"), FieldType::DateTime, 0},
        {QStringLiteral("ItemSize"), FieldType::Float, 0},
        {QStringLiteral("WithReminder"), FieldType::Integer, 0},
        {QStringLiteral("EventType"), FieldType::Integer, 0},
    };
    return defs;
}

int ItemFieldIndex(const QString &name)
{
    const auto &defs = ItemFieldDefs();
    // Case-insensitive linear search; returns -1 when no field has the name.
    for (size_t i = 0; i < defs.size(); ++i)
        if (defs[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}


ItemTable::ItemTable(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<ItemTable::Change>();
}
ItemTable::~ItemTable() = default;

QVariant ItemTable::fitToField(ItemField field, const QVariant &value)
{
    const FieldDef &def = ItemFieldDefs()[size_t(field)];
    // Only valid String values are cut to def.size characters: a 300-character Caption keeps its
    // first 255. Every other value passes through unchanged.
    if (def.type == FieldType::String && value.isValid()) {
        const QString s = value.toString();
        if (s.size() > def.size)
            return s.left(def.size);
        return s;
    }
    return value;
}

int ItemTable::storedRowOfId(int id) const
{
    const auto it = m_seqOfId.constFind(id);
    if (it == m_seqOfId.cend())
        return -1;
    // m_seq is ascending, so binary search finds the sequence number. The equality check gives -1
    // when that number is no longer stored.
    const auto seqIt = std::lower_bound(m_seq.begin(), m_seq.end(), *it);
    return seqIt != m_seq.end() && *seqIt == *it ? int(seqIt - m_seq.begin()) : -1;
}

void ItemTable::sortRows(std::vector<int> &rows, const QString &ordering,
                         const std::vector<std::shared_ptr<const ItemRecord>> &records)
{
    // Read as plain numbers: a sort of a million rows makes some forty million of these reads.
    auto key = [&records](int row, ItemField f) { return records[size_t(row)]->values.number(f); };
    // checklimits puts the oldest LastUsed first, lastused the newest first, and mostused the
    // highest TimesUsed first. The stable sort keeps stored order for ties. Any other ordering
    // leaves stored order.
    if (ordering == QLatin1String("checklimits"))
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) { return key(a, fLastUsed) < key(b, fLastUsed); });
    else if (ordering == QLatin1String("lastused"))
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) { return key(a, fLastUsed) > key(b, fLastUsed); });
    else if (ordering == QLatin1String("mostused"))
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) { return key(a, fTimesUsed) > key(b, fTimesUsed); });
}

void ItemTable::indexContent(int storedRow)
{
    // The index value is the sequence number, not the row, because rows shift when an earlier
    // record is erased while sequence numbers stay fixed.
    m_contentHash.insert(m_records[size_t(storedRow)]->values.contentHash(), m_seq[size_t(storedRow)]);
}

void ItemTable::unindexContent(int storedRow)
{
    m_contentHash.remove(m_records[size_t(storedRow)]->values.contentHash(), m_seq[size_t(storedRow)]);
}

int ItemTable::insertRecord(ItemRecord record)
{
    // A record without an ID gets m_nextId. An explicit ID at or above it raises m_nextId: ID 40
    // with next 12 makes next 41.
    if (!record.values[fID].isValid())
        record.values[fID] = m_nextId;
    const int id = record.values[fID].toInt();
    m_nextId = std::max(m_nextId, id + 1);
    m_records.push_back(std::make_shared<const ItemRecord>(std::move(record)));
    m_seq.push_back(m_nextSeq++);
    m_seqOfId.insert(id, m_seq.back());
    const int storedRow = int(m_records.size()) - 1;
    indexContent(storedRow);
    ++m_changeCount;
    return storedRow;
}

void ItemTable::replaceRecord(int storedRow, std::shared_ptr<const ItemRecord> record)
{
    const int oldId = m_records[size_t(storedRow)]->values[fID].toInt();
    // The old content entry must go before the swap, because it is keyed by the old record's
    // content hash.
    unindexContent(storedRow);
    m_records[size_t(storedRow)] = std::move(record);
    indexContent(storedRow);
    const int newId = m_records[size_t(storedRow)]->values[fID].toInt();
    // The ID map is rekeyed only when the replacement changed the ID; the sequence number stays
    // with the row.
    if (newId != oldId) {
        m_seqOfId.remove(oldId);
        m_seqOfId.insert(newId, m_seq[size_t(storedRow)]);
    }
    ++m_changeCount;
}

void ItemTable::eraseRecord(int storedRow)
{
    // This is emitted before anything changes, so listeners can still read the row.
    emit recordAboutToBeRemoved(storedRow);
    unindexContent(storedRow);
    // The ID entry is dropped only when it points to this row. After replaceAll kept a twin ID for
    // an earlier record, the entry belongs to that record and must stay.
    if (const auto it = m_seqOfId.constFind(m_records[size_t(storedRow)]->values[fID].toInt());
        it != m_seqOfId.cend() && *it == m_seq[size_t(storedRow)])
        m_seqOfId.erase(it);
    m_records.erase(m_records.begin() + storedRow);
    m_seq.erase(m_seq.begin() + storedRow);
    ++m_changeCount;
    emit recordRemoved(storedRow);
}

void ItemTable::runAfterPost()
{
    if (m_hooksEnabled && m_afterPost)
        m_afterPost();
}

void ItemTable::runAfterDelete()
{
    if (m_hooksEnabled && m_afterDelete)
        m_afterDelete();
}

const ItemRecord *ItemTable::record(int id) const
{
    const int row = storedRowOfId(id);
    return row >= 0 ? m_records[size_t(row)].get() : nullptr;
}

int ItemTable::findContent(const QString &text) const
{
    const int row = findStoredRowByContent(text);
    return row >= 0 ? m_records[size_t(row)]->values[fID].toInt() : -1;
}

int ItemTable::appendItem(ItemRecord record)
{
    if (!record.values[fEventType].isValid())
        record.values[fEventType] = 0;
    for (int f = 0; f < ItemFieldCount; ++f)
        if (ItemFieldDefs()[size_t(f)].type == FieldType::String && !record.values.isNull(size_t(f)))
            record.values[size_t(f)] = fitToField(ItemField(f), record.values[size_t(f)]);
    const int storedRow = insertRecord(std::move(record));
    // The ID is read back because insertRecord may have assigned it.
    const int id = m_records[size_t(storedRow)]->values[fID].toInt();
    emit recordInserted(storedRow);
    emit itemsChanged(Change::Appended, {id}, AllItemFields);
    runAfterPost();
    return id;
}

bool ItemTable::updateItem(int id, const ItemFieldValues &values)
{
    const int storedRow = storedRowOfId(id);
    if (storedRow < 0)
        return false;
    // A fresh copy is edited and swapped in, so any shared pointer to the old record keeps its old
    // values.
    auto record = std::make_shared<ItemRecord>(*m_records[size_t(storedRow)]);
    ItemFieldSet fields = 0;
    for (const auto &[field, value] : values) {
        record->values[size_t(field)] = fitToField(field, value);
        // One bit per given field tells itemsChanged which fields changed.
        fields |= FieldBit(field);
    }
    replaceRecord(storedRow, std::move(record));
    emit recordUpdated(storedRow);
    emit itemsChanged(Change::Updated, {m_records[size_t(storedRow)]->values[fID].toInt()}, fields);
    runAfterPost();
    return true;
}

bool ItemTable::touchItem(int id, double lastUsed)
{
    const ItemRecord *item = record(id);
    if (!item)
        return false;
    // A missing TimesUsed reads as 0, so the first touch stores 1.
    const qint64 timesUsed = item->values[fTimesUsed].toLongLong() + 1;
    return updateItem(id, {{fLastUsed, lastUsed}, {fTimesUsed, timesUsed}});
}

int ItemTable::deleteItems(const QList<int> &ids)
{
    QList<int> deleted;
    // IDs not found are skipped. Signals and the hook come once, after the loop, and only when at
    // least one item was erased.
    for (const int id : ids) {
        const int storedRow = storedRowOfId(id);
        if (storedRow < 0)
            continue;
        eraseRecord(storedRow);
        deleted.append(id);
    }
    if (deleted.isEmpty())
        return 0;
    emit itemsChanged(Change::Deleted, deleted, AllItemFields);
    runAfterDelete();
    return int(deleted.size());
}

void ItemTable::bulkChange(const std::function<void()> &change)
{
    // outermost comes from m_hooksEnabled at entry, so a call made while hooks are off never calls
    // afterBulkChange. Whether anything changed is judged by m_changeCount.
    const bool outermost = m_hooksEnabled;
    const quint64 before = m_changeCount;
    const auto saveOnce = [&] {
        if (outermost && m_changeCount != before)
            afterBulkChange();
    };
    try {
        // Both guards are destroyed at the end of the try block, before saveOnce runs on either
        // path.
        const ItemUpdateGuard viewsPaused(*this);
        const ItemTableHooksSuspended noSaves(*this);
        change();
    } catch (...) {
        // Whatever changed before the failure is saved all the same.
        saveOnce();
        throw;
    }
    saveOnce();
}

std::vector<int> ItemTable::orderedIds(const QString &ordering, const Filter &filter) const
{
    std::vector<int> rows;
    rows.reserve(m_records.size());
    // An empty filter keeps every row. Rows are sorted as indexes and then turned into IDs.
    for (size_t i = 0; i < m_records.size(); ++i)
        if (!filter || filter(*m_records[i]))
            rows.push_back(int(i));
    sortRows(rows, ordering, m_records);
    for (int &row : rows)
        row = m_records[size_t(row)]->values[fID].toInt();
    return rows;
}

void ItemTable::requestShowItem(int id)
{
    // Unknown IDs raise no signal.
    if (contains(id))
        emit showItemRequested(id);
}

int ItemTable::findStoredRowByContent(const QString &text) const
{
    const size_t h = ContentHash(text);
    int best = -1;
    // Visits every entry with an equal hash and finds its row by binary search of m_seq. A
    // candidate after the current best is skipped without comparing content. The result is the
    // lowest stored row whose content really equals text, or -1.
    for (auto it = m_contentHash.constFind(h); it != m_contentHash.cend() && it.key() == h; ++it) {
        const auto seqIt = std::lower_bound(m_seq.begin(), m_seq.end(), it.value());
        const int row = int(seqIt - m_seq.begin());
        if (best >= 0 && row > best)
            continue;
        if (m_records[size_t(row)]->values.contentEquals(text))
            best = row;
    }
    return best;
}

void ItemTable::raiseNextId(int nextId)
{
    // Never lowers the next ID.
    m_nextId = std::max(m_nextId, nextId);
}

void ItemTable::replaceAll(std::vector<ItemRecord> records)
{
    m_records.clear();
    m_seq.clear();
    m_contentHash.clear();
    m_seqOfId.clear();
    // m_nextId starts again at 1 and ends one above the largest ID loaded: IDs 3, 9 and 5 give 10.
    // m_nextSeq is not reset, so sequence numbers keep growing across reloads.
    m_nextId = 1;
    m_records.reserve(records.size());
    m_seq.reserve(records.size());
    m_contentHash.reserve(qsizetype(records.size()));
    m_seqOfId.reserve(qsizetype(records.size()));
    for (ItemRecord &r : records) {
        m_nextId = std::max(m_nextId, int(r.values.number(fID)) + 1);
        m_records.push_back(std::make_shared<const ItemRecord>(std::move(r)));
        m_seq.push_back(m_nextSeq++);
        // Of twins in a damaged file, the first keeps the ID.
        if (const int id = m_records.back()->values[fID].toInt(); !m_seqOfId.contains(id))
            m_seqOfId.insert(id, m_seq.back());
        indexContent(int(m_records.size()) - 1);
    }
    ++m_changeCount;
    emit tableReset();
}

void ItemTable::beginBulkUpdate()
{
    // Only the outermost begin and end emit. An end at depth 0 is ignored, so the depth never goes
    // negative.
    if (m_bulkDepth++ == 0)
        emit bulkUpdateStarted();
}

void ItemTable::endBulkUpdate()
{
    if (m_bulkDepth > 0 && --m_bulkDepth == 0)
        emit bulkUpdateFinished();
}

void ItemTable::setLastCopied(const QString &caption, int contentType)
{
    m_lastCopied = LastCopied{caption, contentType};
    emit lastCopiedChanged();
}

void ItemTable::clearLastCopied()
{
    // Emits only when something was set, whereas setLastCopied emits every time.
    if (!m_lastCopied)
        return;
    m_lastCopied.reset();
    emit lastCopiedChanged();
}
