#include "core/repository/ItemTable.h"

#include <algorithm>
#include <stdexcept>

const std::vector<FieldDef> &ItemFieldDefs()
{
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
    for (size_t i = 0; i < defs.size(); ++i)
        if (defs[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}


ItemTable::ItemTable(QObject *parent) : QObject(parent) {}
ItemTable::~ItemTable() = default;

QVariant ItemTable::fitToField(ItemField field, const QVariant &value)
{
    const FieldDef &def = ItemFieldDefs()[size_t(field)];
    if (def.type == FieldType::String && value.isValid()) {
        const QString s = value.toString();
        if (s.size() > def.size)
            return s.left(def.size);
        return s;
    }
    return value;
}

void ItemTable::setPos(int pos)
{
    m_pos = pos;
    emit currentChanged();
}

void ItemTable::first()
{
    m_eof = m_view.empty();
    setPos(m_view.empty() ? -1 : 0);
}

void ItemTable::last()
{
    m_eof = m_view.empty();
    setPos(int(m_view.size()) - 1);
}

void ItemTable::next()
{
    if (m_pos + 1 < int(m_view.size())) {
        m_eof = false;
        setPos(m_pos + 1);
    } else {
        m_eof = true;
    }
}

void ItemTable::prior()
{
    m_eof = m_view.empty();
    if (m_pos > 0)
        setPos(m_pos - 1);
}

void ItemTable::moveTo(int viewPosition)
{
    if (m_view.empty()) {
        m_eof = true;
        setPos(-1);
        return;
    }
    m_eof = false;
    setPos(std::clamp(viewPosition, 0, int(m_view.size()) - 1));
}

bool ItemTable::moveToId(int id)
{
    const int pos = viewPositionOfStoredRow(storedRowOfId(id));
    if (pos < 0)
        return false;
    moveTo(pos);
    return true;
}

int ItemTable::storedRowOfId(int id) const
{
    for (size_t i = 0; i < m_records.size(); ++i)
        if (m_records[i]->values[fID].toInt() == id)
            return int(i);
    return -1;
}

int ItemTable::viewPositionOfStoredRow(int storedRow) const
{
    if (storedRow < 0)
        return -1;
    if (!m_filter && m_index.isEmpty())
        return storedRow;
    const auto it = std::find(m_view.begin(), m_view.end(), storedRow);
    return it == m_view.end() ? -1 : int(it - m_view.begin());
}

void ItemTable::rebuildView(int keepStoredRow)
{
    m_view.clear();
    m_view.reserve(m_records.size());
    for (size_t i = 0; i < m_records.size(); ++i)
        if (!m_filter || m_filter(*m_records[i]))
            m_view.push_back(int(i));
    auto key = [this](int row, ItemField f) { return m_records[size_t(row)]->values[f].toDouble(); };
    if (m_index == QLatin1String("checklimits"))
        std::stable_sort(m_view.begin(), m_view.end(), [&](int a, int b) { return key(a, fLastUsed) < key(b, fLastUsed); });
    else if (m_index == QLatin1String("lastused"))
        std::stable_sort(m_view.begin(), m_view.end(), [&](int a, int b) { return key(a, fLastUsed) > key(b, fLastUsed); });
    else if (m_index == QLatin1String("mostused"))
        std::stable_sort(m_view.begin(), m_view.end(), [&](int a, int b) { return key(a, fTimesUsed) > key(b, fTimesUsed); });

    int pos = viewPositionOfStoredRow(keepStoredRow);
    if (pos < 0)
        pos = m_view.empty() ? -1 : 0;
    m_eof = m_view.empty();
    setPos(pos);
}

void ItemTable::setIndex(const QString &name)
{
    m_index = name;
    rebuildView(storedRowOfCurrent());
}

void ItemTable::setFilter(Filter filter)
{
    m_filter = std::move(filter);
    rebuildView(storedRowOfCurrent());
}

void ItemTable::clearFilter()
{
    m_filter = nullptr;
    rebuildView(storedRowOfCurrent());
}

const ItemRecord *ItemTable::currentRecord() const
{
    return m_pos >= 0 ? m_records[size_t(m_view[size_t(m_pos)])].get() : nullptr;
}

QVariant ItemTable::value(ItemField field) const
{
    if (m_state != State::Browse)
        return m_buffer.values[field];
    const ItemRecord *r = currentRecord();
    return r ? r->values[field] : QVariant();
}

void ItemTable::append()
{
    if (m_state != State::Browse)
        cancel();
    m_buffer = ItemRecord{};
    m_buffer.values[fEventType] = 0;
    m_state = State::Insert;
}

void ItemTable::edit()
{
    if (m_state != State::Browse)
        return;
    const ItemRecord *r = currentRecord();
    if (!r)
        throw std::logic_error("ItemTable::edit without a current record");
    m_buffer = *r;
    m_editSeq = m_seq[size_t(storedRowOfCurrent())];
    m_state = State::Edit;
}

void ItemTable::setValue(ItemField field, const QVariant &value)
{
    if (m_state == State::Browse)
        throw std::logic_error("ItemTable::setValue outside insert or edit");
    m_buffer.values[field] = fitToField(field, value);
}

void ItemTable::cancel()
{
    m_state = State::Browse;
    m_buffer = ItemRecord{};
}

void ItemTable::indexContent(int storedRow)
{
    m_contentHash.insert(m_records[size_t(storedRow)]->values.contentHash(), m_seq[size_t(storedRow)]);
}

void ItemTable::unindexContent(int storedRow)
{
    m_contentHash.remove(m_records[size_t(storedRow)]->values.contentHash(), m_seq[size_t(storedRow)]);
}

void ItemTable::post()
{
    if (m_state == State::Browse)
        return;
    int storedRow = -1;
    if (m_state == State::Insert) {
        if (!m_buffer.values[fID].isValid())
            m_buffer.values[fID] = m_nextId;
        m_nextId = std::max(m_nextId, m_buffer.values[fID].toInt() + 1);
        m_records.push_back(std::make_shared<const ItemRecord>(std::move(m_buffer)));
        m_seq.push_back(m_nextSeq++);
        storedRow = int(m_records.size()) - 1;
        indexContent(storedRow);
        m_state = State::Browse;
        m_buffer = ItemRecord{};
        if (!m_filter && m_index.isEmpty()) {
            m_view.push_back(storedRow);
            emit recordInserted(storedRow);
            m_eof = false;
            setPos(storedRow);
        } else {
            emit recordInserted(storedRow);
            rebuildView(storedRow);
        }
    } else {
        // The record being edited, even when a new ordering or filter moved the cursor meanwhile.
        const auto seqIt = std::lower_bound(m_seq.begin(), m_seq.end(), m_editSeq);
        if (seqIt == m_seq.end() || *seqIt != m_editSeq) {
            cancel();
            return;
        }
        storedRow = int(seqIt - m_seq.begin());
        unindexContent(storedRow);
        m_records[size_t(storedRow)] = std::make_shared<const ItemRecord>(std::move(m_buffer));
        indexContent(storedRow);
        m_state = State::Browse;
        m_buffer = ItemRecord{};
        emit recordUpdated(storedRow);
        if (m_filter || !m_index.isEmpty())
            rebuildView(storedRow);
    }
    if (m_hooksEnabled && m_afterPost)
        m_afterPost();
}

void ItemTable::setStoredValue(int storedRow, ItemField field, const QVariant &value)
{
    auto record = std::make_shared<ItemRecord>(*m_records[size_t(storedRow)]);
    record->values[size_t(field)] = fitToField(field, value);
    if (field == fTheContent)
        unindexContent(storedRow);
    m_records[size_t(storedRow)] = std::move(record);
    if (field == fTheContent)
        indexContent(storedRow);
    emit recordUpdated(storedRow);
    if (m_filter || !m_index.isEmpty())
        rebuildView(storedRowOfCurrent());
}

void ItemTable::remove()
{
    if (m_state != State::Browse)
        cancel();
    const int storedRow = storedRowOfCurrent();
    if (storedRow < 0)
        return;
    const int pos = m_pos;
    emit recordAboutToBeRemoved(storedRow);
    unindexContent(storedRow);
    m_records.erase(m_records.begin() + storedRow);
    m_seq.erase(m_seq.begin() + storedRow);
    if (!m_filter && m_index.isEmpty()) {
        m_view.pop_back(); // identity view: rows shift down by one
        emit recordRemoved(storedRow);
        m_eof = m_view.empty();
        setPos(m_view.empty() ? -1 : std::min(pos, int(m_view.size()) - 1));
    } else {
        emit recordRemoved(storedRow);
        rebuildView(-1);
        m_eof = m_view.empty();
        setPos(m_view.empty() ? -1 : std::min(pos, int(m_view.size()) - 1));
    }
    if (m_hooksEnabled && m_afterDelete)
        m_afterDelete();
}

int ItemTable::findStoredRowByContent(const QString &text) const
{
    const size_t h = ContentHash(text);
    int best = -1;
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

bool ItemTable::locateContent(const QString &text)
{
    const int pos = viewPositionOfStoredRow(findStoredRowByContent(text));
    if (pos < 0)
        return false;
    moveTo(pos);
    return true;
}

void ItemTable::raiseNextId(int nextId)
{
    m_nextId = std::max(m_nextId, nextId);
}

void ItemTable::replaceAll(std::vector<ItemRecord> records)
{
    m_state = State::Browse;
    m_buffer = ItemRecord{};
    m_records.clear();
    m_seq.clear();
    m_contentHash.clear();
    m_nextId = 1;
    m_records.reserve(records.size());
    m_seq.reserve(records.size());
    m_contentHash.reserve(qsizetype(records.size()));
    for (ItemRecord &r : records) {
        m_nextId = std::max(m_nextId, int(r.values.number(fID)) + 1);
        m_records.push_back(std::make_shared<const ItemRecord>(std::move(r)));
        m_seq.push_back(m_nextSeq++);
        indexContent(int(m_records.size()) - 1);
    }
    emit tableReset();
    rebuildView(0);
}

void ItemTable::beginBulkUpdate()
{
    if (m_bulkDepth++ == 0)
        emit bulkUpdateStarted();
}

void ItemTable::endBulkUpdate()
{
    if (m_bulkDepth > 0 && --m_bulkDepth == 0)
        emit bulkUpdateFinished();
}

void ItemTable::showCurrent()
{
    const int row = storedRowOfCurrent();
    if (row >= 0)
        emit showCurrentRequested(row);
}

void ItemTable::setLastCopied(const QString &caption, int contentType)
{
    m_lastCopied = LastCopied{caption, contentType};
    emit lastCopiedChanged();
}

void ItemTable::clearLastCopied()
{
    if (!m_lastCopied)
        return;
    m_lastCopied.reset();
    emit lastCopiedChanged();
}
