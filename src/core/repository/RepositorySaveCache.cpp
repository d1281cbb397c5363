#include "core/repository/RepositorySaveCache.h"

#include "core/files/Scrambler.h"
#include "core/repository/ItemTable.h"
#include "core/repository/RepositoryPacket.h"

#include <algorithm>
#include <cstring>

RepositorySaveCache::~RepositorySaveCache()
{
    stopFollowing();
}

void RepositorySaveCache::stopFollowing()
{
    for (const QMetaObject::Connection &c : m_connections)
        QObject::disconnect(c);
    m_connections.clear();
    m_table = nullptr;
    m_valid = false;
}

void RepositorySaveCache::follow(const ItemTable &table)
{
    stopFollowing();
    auto *t = const_cast<ItemTable *>(&table); // connecting needs a non-const sender; nothing is changed
    auto changed = [this](int storedRow) { markChanged(storedRow); };
    // Direct connections: the save that follows a change runs in the same call chain and must see it.
    m_connections.push_back(QObject::connect(t, &ItemTable::recordInserted, changed));
    m_connections.push_back(QObject::connect(t, &ItemTable::recordUpdated, changed));
    m_connections.push_back(QObject::connect(t, &ItemTable::recordAboutToBeRemoved, changed));
    m_connections.push_back(QObject::connect(t, &ItemTable::recordRemoved, changed));
    m_connections.push_back(QObject::connect(t, &ItemTable::tableReset, [this] { m_valid = false; }));
    m_connections.push_back(QObject::connect(t, &QObject::destroyed, [this] { stopFollowing(); }));
    m_table = &table;
}

void RepositorySaveCache::markChanged(int storedRow)
{
    if (storedRow < 0)
        m_valid = false;
    m_changedFrom = std::min(m_changedFrom, storedRow);
}

const QByteArray &RepositorySaveCache::fileBytes(const ItemTable &table, const QString &path)
{
    if (m_table != &table)
        follow(table);
    const int count = table.storedCount();
    // Rows before the first change are as they were, and the row count changes only with a signal.
    const int keptRows = int(m_recordEnd.size());
    const bool keep = m_valid && path == m_path && m_changedFrom >= 0 && std::min(m_changedFrom, count) <= keptRows
                      && (m_changedFrom != INT_MAX || count == keptRows);
    // Until the bytes are complete again, nothing kept may be trusted (an allocation may fail midway).
    m_valid = false;
    int from = 0;
    if (keep) {
        from = std::min(m_changedFrom, count);
    } else {
        // Into the memory kept from earlier saves: fresh pages cost a fault each on first touch.
        const QByteArray header = EncodeItemPacketHeader();
        m_bytes.resize(header.size());
        std::memcpy(m_bytes.data(), header.constData(), size_t(header.size()));
        m_headerEnd = header.size();
        m_stateAfterHeader = ScrambleRangeInPlace(reinterpret_cast<uint8_t *>(m_bytes.data()), m_headerEnd, DataFileKey().start);
    }
    const qsizetype start = from == 0 ? m_headerEnd : m_recordEnd[size_t(from - 1)];
    const uint16_t state = from == 0 ? m_stateAfterHeader : m_stateAfter[size_t(from - 1)];

    qsizetype room = kItemPacketTrailerSize;
    for (int row = from; row < count; ++row)
        room += MaxEncodedRecordSize(table.storedRecord(row));
    const qsizetype needed = start + room;
    // Appends grow the buffer one record at a time: grow it by half so that it rarely moves.
    if (needed > m_bytes.capacity())
        m_bytes.reserve(std::max(needed, m_bytes.capacity() + m_bytes.capacity() / 2));
    m_bytes.resize(needed);
    m_recordEnd.resize(size_t(count));
    m_stateAfter.resize(size_t(count));

    char *const base = m_bytes.data();
    char *p = base + start;
    for (int row = from; row < count; ++row) {
        p = EncodeItemRecord(table.storedRecord(row), p);
        m_recordEnd[size_t(row)] = p - (base + start); // relative to start while scrambling
    }
    EncodeItemPacketTrailer(quint32(count), quint32(table.nextId()), p);
    const qsizetype end = (p - base) + kItemPacketTrailerSize;
    ScrambleRangeInPlace(reinterpret_cast<uint8_t *>(base + start), end - start, state, DataFileKey(),
                         m_recordEnd.data() + from, size_t(count - from), m_stateAfter.data() + from);
    for (int row = from; row < count; ++row)
        m_recordEnd[size_t(row)] += start;
    m_bytes.resize(end);
    // A much smaller repository (after a bulk delete) need not keep the memory of a larger one.
    if (m_bytes.capacity() > 4 * m_bytes.size() + (1 << 20))
        m_bytes.squeeze();

    m_path = path;
    m_changedFrom = INT_MAX;
    m_lastEncodedFrom = from;
    m_valid = true;
    return m_bytes;
}
