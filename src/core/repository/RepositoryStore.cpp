#include "core/repository/RepositoryStore.h"

#include "core/files/AtomicFile.h"
#include "core/Errors.h"
#include "core/repository/RepositoryGeneration.h"
#include "core/repository/RepositoryLoader.h"
#include "core/repository/RepositoryPacket.h"

#include <QFile>
#include <QFileInfo>
#include <QtDebug>

#include <algorithm>

RepositoryStore::RepositoryStore(ItemTable &table, QObject *parent) : QObject(parent), m_table(table)
{
    follow();
}

RepositoryStore::~RepositoryStore()
{
    if (m_worker.joinable())
        m_worker.join();
    for (const QMetaObject::Connection &c : m_connections)
        QObject::disconnect(c);
}

void RepositoryStore::follow()
{
    // Direct connections: the save that follows a change runs in the same call chain and must see it.
    m_connections.push_back(connect(&m_table, &ItemTable::recordInserted, this, &RepositoryStore::noteInserted, Qt::DirectConnection));
    m_connections.push_back(connect(&m_table, &ItemTable::recordUpdated, this, &RepositoryStore::noteUpdated, Qt::DirectConnection));
    m_connections.push_back(
        connect(&m_table, &ItemTable::recordAboutToBeRemoved, this, &RepositoryStore::noteRemoved, Qt::DirectConnection));
    m_connections.push_back(connect(&m_table, &ItemTable::tableReset, this, [this] { m_reset = true; }, Qt::DirectConnection));
    m_connections.push_back(connect(&m_table, &ItemTable::itemsChanged, this, &RepositoryStore::noteChangedFields, Qt::DirectConnection));
}

void RepositoryStore::noteInserted(int storedRow)
{
    const auto record = m_table.sharedRecord(storedRow);
    const int id = record->values[fID].toInt();
    if (!m_pending.contains(id))
        m_pendingOrder.push_back(id);
    m_pending.insert(id, {ItemChange::Insert, record});
}

void RepositoryStore::noteUpdated(int storedRow)
{
    const auto record = m_table.sharedRecord(storedRow);
    const int id = record->values[fID].toInt();
    auto it = m_pending.find(id);
    if (it == m_pending.end()) {
        m_pendingOrder.push_back(id);
        m_pending.insert(id, {ItemChange::Update, record});
    } else {
        // An item inserted since the last save is still inserted, now with this content.
        it->record = record;
    }
}

// Follows recordUpdated: which fields the update changed, so that the journal takes only those.
void RepositoryStore::noteChangedFields(ItemTable::Change change, const QList<int> &ids, ItemFieldSet fields)
{
    if (change != ItemTable::Change::Updated)
        return;
    for (const int id : ids) {
        const auto it = m_pending.find(id);
        if (it != m_pending.end() && it->kind == ItemChange::Update)
            it->fields |= fields;
    }
}

void RepositoryStore::noteRemoved(int storedRow)
{
    const int id = m_table.storedRecord(storedRow).values[fID].toInt();
    auto it = m_pending.find(id);
    if (it == m_pending.end()) {
        m_pendingOrder.push_back(id);
        m_pending.insert(id, {ItemChange::Delete, nullptr});
    } else if (it->kind == ItemChange::Insert) {
        m_pending.erase(it); // never saved: nothing to undo on disk
    } else {
        *it = {ItemChange::Delete, nullptr};
    }
}

ItemChangeBatch RepositoryStore::pendingBatch() const
{
    ItemChangeBatch batch;
    batch.nextId = m_table.nextId();
    batch.changes.reserve(size_t(m_pending.size()));
    for (int id : m_pendingOrder) {
        const auto it = m_pending.constFind(id);
        if (it == m_pending.cend())
            continue;
        // An update of known fields writes only them; one whose fields are not known, or that renumbered
        // the item, writes the whole record.
        if (it->kind == ItemChange::Update && it->fields != 0 && !(it->fields & FieldBit(fID)))
            batch.changes.push_back({ItemChange::Fields, id, it->record, it->fields & AllItemFields});
        else
            batch.changes.push_back({it->kind, id, it->record});
    }
    return batch;
}

void RepositoryStore::clearPending()
{
    m_pending.clear();
    m_pendingOrder.clear();
    m_reset = false;
}

bool RepositoryStore::hasJournalChanges() const
{
    return !m_pending.isEmpty() || m_reset || !m_attached || m_journal.size() > kJournalHeaderSize;
}

void RepositoryStore::attach(const QString &repositoryPath, const LoadedRepository &loaded)
{
    detach();
    clearPending();
    m_path = repositoryPath;
    m_lastSeq = loaded.lastSeq;
    m_repositorySize = QFileInfo(repositoryPath).size();
    m_nextCompactionAt = 0;
    // Without a repository file of the current format or a usable journal the first save writes both whole.
    if (!loaded.repositoryExists || !loaded.currentFormat || !loaded.repositoryDamage.isEmpty() || !loaded.journal.exists
        || !loaded.journalDamage.isEmpty() || loaded.journal.headerDamaged)
        return;
    m_journal.open(RepositoryFiles::of(repositoryPath).journal, loaded.journal.goodLength);
    m_attached = true;
}

void RepositoryStore::detach()
{
    waitForCompaction();
    m_journal.close();
    m_attached = false;
}

void RepositoryStore::save(const QString &repositoryPath)
{
    if (m_compacting && m_workerDone.load())
        finishCompaction();
    if (!m_attached || m_reset || repositoryPath != m_path || !m_journal.isOpen()) {
        compact(repositoryPath);
        return;
    }
    if (m_pending.isEmpty())
        return;
    m_journal.appendRecord(m_lastSeq + 1, pendingBatch());
    ++m_lastSeq;
    clearPending();
    startCompactionIfDue();
}

quint64 RepositoryStore::highestSeqOnDisk(const QString &repositoryPath) const
{
    // Records already in a journal there must not be taken for changes after the new file.
    quint64 highest = 0;
    const RepositoryFiles files = RepositoryFiles::of(repositoryPath);
    for (const QString &path : {files.journal, files.previousJournal}) {
        try {
            const JournalContents journal = ReadJournalFile(path);
            highest = std::max(highest, journal.baseSeq);
            for (const JournalRecord &r : journal.records)
                highest = std::max(highest, r.seq);
        } catch (const std::exception &) {
            // A journal that cannot be read holds nothing that could follow the new file.
        }
    }
    return highest;
}

void RepositoryStore::compact(const QString &repositoryPath)
{
    waitForCompaction();
    const bool sameFiles = m_attached && repositoryPath == m_path;
    quint64 seq = m_lastSeq;
    if (!sameFiles)
        seq = std::max(seq, highestSeqOnDisk(repositoryPath)) + 1;
    WriteRepositoryGeneration(repositoryPath, m_table.snapshot(), m_table.nextId(), seq);
    // The file holds every change now.
    clearPending();
    m_lastSeq = seq;
    m_path = repositoryPath;
    m_repositorySize = QFileInfo(repositoryPath).size();
    m_nextCompactionAt = 0;
    const RepositoryFiles files = RepositoryFiles::of(repositoryPath);
    m_journal.close();
    m_attached = false;
    try {
        StartNewJournal(files.journal, files.previousJournal, seq, QByteArray());
        m_journal.open(files.journal, kJournalHeaderSize);
        m_attached = true;
    } catch (const IoError &e) {
        // The repository file holds everything; the next save tries a whole write again.
        qWarning().noquote() << "The journal could not be started anew:" << e.message();
    }
}

int RepositoryStore::pendingChangeCount() const
{
    return m_reset ? std::max(m_table.storedCount(), 1) : int(m_pending.size());
}

qint64 RepositoryStore::compactionThreshold() const
{
    return std::max({m_minimumCompactionSize, m_repositorySize / 4, m_nextCompactionAt});
}

bool RepositoryStore::compactionDue() const
{
    if (!m_attached || m_reset || !m_journal.isOpen())
        return true;
    return !m_compacting && m_journal.size() >= compactionThreshold();
}

void RepositoryStore::startCompactionIfDue()
{
    if (m_compacting || m_journal.size() < compactionThreshold())
        return;
    m_compacting = true;
    m_workerDone = false;
    m_workerError.clear();
    m_compactionSeq = m_lastSeq;
    m_compactionCut = m_journal.size();
    auto records = m_table.snapshot();
    const int nextId = m_table.nextId();
    const QString path = m_path;
    const quint64 seq = m_lastSeq;
    m_worker = std::thread([this, records = std::move(records), nextId, path, seq]() mutable {
        try {
            WriteRepositoryGeneration(path, records, nextId, seq);
        } catch (const std::exception &e) {
            m_workerError = QString::fromUtf8(e.what());
        }
        records.clear(); // released here, not on the GUI thread
        m_workerDone = true;
        QMetaObject::invokeMethod(this, [this] { finishCompaction(); }, Qt::QueuedConnection);
    });
}

void RepositoryStore::waitForCompaction()
{
    if (!m_compacting)
        return;
    m_worker.join();
    finishCompaction();
}

void RepositoryStore::finishCompaction()
{
    if (!m_compacting || !m_workerDone.load())
        return;
    if (m_worker.joinable())
        m_worker.join();
    m_compacting = false;
    if (!m_workerError.isEmpty()) {
        // Every change is in the journal still; try again once it has grown by as much again.
        qWarning().noquote() << "The repository could not be compacted:" << m_workerError;
        m_nextCompactionAt = m_journal.size() + std::max(m_minimumCompactionSize, m_repositorySize / 4);
        return;
    }
    m_repositorySize = QFileInfo(m_path).size();
    m_nextCompactionAt = 0;
    if (!m_attached || !m_journal.isOpen())
        return;
    // The records written since the snapshot move to the new journal as they are.
    const RepositoryFiles files = RepositoryFiles::of(m_path);
    try {
        QFile old(files.journal);
        if (!old.open(QIODevice::ReadOnly) || !old.seek(m_compactionCut))
            throw IoError(old.errorString());
        const QByteArray tail = old.read(m_journal.size() - m_compactionCut);
        if (tail.size() != m_journal.size() - m_compactionCut)
            throw IoError(QStringLiteral("the journal is shorter than written"));
        old.close();
        m_journal.close();
        StartNewJournal(files.journal, files.previousJournal, m_compactionSeq, tail);
        m_journal.open(files.journal, kJournalHeaderSize + tail.size());
    } catch (const IoError &e) {
        // The old journal goes on; its records up to the snapshot are skipped when loading.
        qWarning().noquote() << "The journal could not be cut after a compaction:" << e.message();
        try {
            if (!m_journal.isOpen())
                m_journal.open(files.journal, QFileInfo(files.journal).size());
        } catch (const IoError &) {
            m_attached = false;
        }
    }
}
