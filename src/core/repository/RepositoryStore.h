#pragma once
#include "core/repository/ItemTable.h"
#include "core/repository/RepositoryJournal.h"

#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <atomic>
#include <thread>
#include <vector>

struct LoadedRepository;

// Keeps the repository files of the item table current at the cost of each change, not of the
// repository: it follows the table's change signals, and a save appends the changes since the last one
// to the journal as one record. The whole repository file is written (a compaction) when the journal
// grows past max(1 MB, a quarter of the repository file), also at a clean exit by the same rule, and
// whenever the journal cannot describe what happened (the table was replaced, another folder, nothing
// loaded yet). Compactions
// triggered by the journal's size run on a worker thread over a snapshot of the records; the journal is
// cut to the records after the snapshot when it is done. GUI thread only, apart from that worker.
class RepositoryStore : public QObject
{
    Q_OBJECT
public:
    explicit RepositoryStore(ItemTable &table, QObject *parent = nullptr);
    ~RepositoryStore() override;

    // After a load: the table holds what the files at repositoryPath hold, up to change loaded.lastSeq.
    // Opens the journal for appending (a torn tail is cut off first). Throws IoError.
    void attach(const QString &repositoryPath, const LoadedRepository &loaded);
    // Forgets the files (before another load); waits for a running compaction.
    void detach();
    bool attached() const { return m_attached; }

    // Makes every change since the last save durable. Throws IoError; the files are then as before and the
    // changes stay pending, so the next save writes them.
    void save(const QString &repositoryPath);
    // Writes the whole repository now and empties the journal. Throws IoError.
    void compact(const QString &repositoryPath);
    // True when the journal holds changes or changes are pending.
    bool hasJournalChanges() const;
    // True when changes wait for a save (one failed, or no save followed them yet).
    bool hasPendingChanges() const { return !m_pending.isEmpty() || m_reset; }
    // Items whose change waits for a save (every item when the table was replaced).
    int pendingChangeCount() const;
    // True when the journal has grown past its threshold, or cannot take the next change: the rule by
    // which a save compacts, for a clean exit.
    bool compactionDue() const;

    // The journal size from which a compaction starts, at least (tests lower it).
    void setMinimumCompactionSize(qint64 bytes) { m_minimumCompactionSize = bytes; }
    qint64 journalSize() const { return m_journal.size(); }
    bool compactionRunning() const { return m_compacting; }
    // Waits for a running compaction and finishes it (the journal is cut).
    void waitForCompaction();

private:
    struct Pending
    {
        ItemChange::Kind kind;
        std::shared_ptr<const ItemRecord> record;
        ItemFieldSet fields = 0; // Update: the fields changed since the last save (0: not known)
    };

    void follow();
    void noteInserted(int storedRow);
    void noteUpdated(int storedRow);
    void noteRemoved(int storedRow);
    void noteChangedFields(ItemTable::Change change, const QList<int> &ids, ItemFieldSet fields);
    ItemChangeBatch pendingBatch() const;
    void clearPending();
    void startCompactionIfDue();
    qint64 compactionThreshold() const;
    void finishCompaction();
    quint64 highestSeqOnDisk(const QString &repositoryPath) const;

    ItemTable &m_table;
    std::vector<QMetaObject::Connection> m_connections;
    QHash<int, Pending> m_pending;
    std::vector<int> m_pendingOrder; // IDs in the order of their first change: inserts keep stored order
    bool m_reset = false;             // the table was replaced: only a whole file describes it

    bool m_attached = false;
    QString m_path;
    JournalWriter m_journal;
    quint64 m_lastSeq = 0;
    qint64 m_repositorySize = 0;
    qint64 m_minimumCompactionSize = qint64(1) << 20;
    qint64 m_nextCompactionAt = 0; // after a failed compaction: the journal size at which to try again

    std::thread m_worker;
    bool m_compacting = false;
    std::atomic<bool> m_workerDone{false};
    QString m_workerError;
    quint64 m_compactionSeq = 0;
    qint64 m_compactionCut = 0; // the journal size when the snapshot was taken
};
