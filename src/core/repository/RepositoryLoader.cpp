/*
 * Loads a repository by starting from the repository file, or, when it is missing or fails to
 * decode, from the previous generation or an empty packet, then replaying journal records onto it
 * in sequence order. ReplayJournal walks the journals in the order given, skips records the packet
 * already holds, counts gaps, and hands each decoded batch to a Replayer that edits records by ID.
 * The Replayer indexes rows once, only marks deletes, and needs finish() after its last apply so
 * that the marked rows are dropped. LoadRepositoryFiles gathers counts and damage into
 * LoadedRepository and keeps the journal without its records.
 */
#include "core/repository/RepositoryLoader.h"

#include "core/files/AtomicFile.h"
#include "core/Errors.h"
#include "core/files/Scrambler.h"
#include "core/repository/StoredContent.h"

#include <QFileInfo>
#include <QHash>
#include <QtDebug>

#include <algorithm>
#include <cstdint>

namespace {
// A packet with no records, the current field definitions and an identity mapping (field i at
// column i); it is the base when no repository file decodes.
StoredPacket emptyPacket()
{
    StoredPacket empty;
    empty.fields = ItemFieldDefs();
    for (int i = 0; i < ItemFieldCount; ++i)
        empty.mapping.push_back(i);
    return empty;
}

// Throws IoError and PacketFormatError. Long contents stay in the file, which stays open for them.
StoredPacket readPacket(const QString &path)
{
    // The whole file is unscrambled in memory before decoding; the open ContentFile goes to the
    // decoder so long contents can be read from it later.
    const std::shared_ptr<const ContentFile> file = ContentFile::open(path);
    QByteArray bytes = file->readAll();
    UnscrambleInPlace(bytes);
    return DecodeItemPacket(bytes, file);
}

// The previous journal only helps; one that cannot be read is left out.
JournalContents readPreviousJournal(const QString &path)
{
    // Either failure gives an empty JournalContents (exists false, no records), so replay finds
    // nothing in it.
    try {
        return ReadJournalFile(path);
    } catch (const IoError &e) {
        qWarning().noquote() << "The previous journal cannot be read and is not used:" << e.message();
    } catch (const PacketFormatError &e) {
        qWarning().noquote() << "The previous journal" << path << "is not used:" << e.what();
    }
    return {};
}

// Applies changes to records by ID. Deleted rows are only marked, and dropped at the end in one pass.
class Replayer
{
public:
    // Records with a null ID get no entry, so no change can reach them; with duplicate IDs
    // QHash::insert keeps the last row.
    Replayer(StoredPacket &packet, LoadedRepository &loaded) : m_packet(packet), m_loaded(loaded)
    {
        m_rowOf.reserve(qsizetype(packet.records.size()));
        for (size_t row = 0; row < packet.records.size(); ++row) {
            const ItemValues &values = packet.records[row].values;
            if (!values.isNull(fID))
                m_rowOf.insert(int(values.number(fID)), row);
        }
        // m_removed runs parallel to records row for row; each record appended later pushes a
        // false here too.
        m_removed.assign(packet.records.size(), false);
    }

    void apply(quint64 seq, const ItemChangeBatch &batch)
    {
        for (const ItemChange &c : batch.changes) {
            const auto it = m_rowOf.constFind(c.id);
            const bool present = it != m_rowOf.cend();
            switch (c.kind) {
            case ItemChange::Insert:
                if (present)
                    skip(seq, c, "an item with this ID exists already");
                else {
                    // The new row's index is the size before push_back. A deleted ID is already
                    // out of the map, so inserting it again appends a new row.
                    m_rowOf.insert(c.id, m_packet.records.size());
                    m_packet.records.push_back(*c.record);
                    m_removed.push_back(false);
                    applied();
                }
                break;
            case ItemChange::Update:
                if (!present)
                    skip(seq, c, "there is no item with this ID");
                else {
                    // Update replaces the whole stored record with the change's copy.
                    m_packet.records[*it] = *c.record;
                    applied();
                }
                break;
            case ItemChange::Fields:
                if (!present)
                    skip(seq, c, "there is no item with this ID");
                else {
                    // Only fields whose bit is set in c.fields are copied from the change's
                    // values; with bits for fields 2 and 5, the other fields keep their values.
                    ItemValues &values = m_packet.records[*it].values;
                    for (int f = 0; f < ItemFieldCount; ++f)
                        if (c.fields & FieldBit(ItemField(f)))
                            values.set(size_t(f), c.record->values.get(size_t(f)));
                    applied();
                }
                break;
            case ItemChange::Delete:
                if (!present)
                    skip(seq, c, "there is no item with this ID");
                else {
                    // Row indexes stay valid until finish(). Because the ID leaves the map, a
                    // later change to it, in this batch or a later one, is skipped as missing.
                    m_removed[*it] = true;
                    m_rowOf.erase(it);
                    applied();
                }
                break;
            }
        }
        // nextId never falls: a packet at 40 and a batch saying 37 keep 40.
        m_packet.nextId = std::max(m_packet.nextId, batch.nextId);
    }

    void finish()
    {
        // With no deletes, no row is moved.
        if (std::find(m_removed.begin(), m_removed.end(), true) == m_removed.end())
            return;
        // A stable compaction keeps the stored order: rows A B C with B removed become A C.
        size_t kept = 0;
        for (size_t row = 0; row < m_packet.records.size(); ++row)
            if (!m_removed[row])
                m_packet.records[kept++] = std::move(m_packet.records[row]);
        m_packet.records.resize(kept);
    }

private:
    void applied() { ++m_loaded.changesApplied; }
    void skip(quint64 seq, const ItemChange &c, const char *why)
    {
        ++m_loaded.changesSkipped;
        // Indexed by Kind value 1 to 4; Fields changes are logged as "update".
        static const char *const kinds[] = {"", "insert", "update", "delete", "update"};
        qWarning("Journal change %llu (%s of item %d) skipped: %s", static_cast<unsigned long long>(seq), kinds[c.kind], c.id, why);
    }

    StoredPacket &m_packet;
    LoadedRepository &m_loaded;
    QHash<int, size_t> m_rowOf;
    std::vector<bool> m_removed;
};
} // namespace

// Chopping ".stm" ignores case, so "dir/Clip.STM" gives "dir/Clip.journal",
// "dir/Clip.previous.stm" and "dir/Clip.previous.journal". A path without that ending is used
// whole as the stem.
RepositoryFiles RepositoryFiles::of(const QString &repositoryPath)
{
    QString stem = repositoryPath;
    if (stem.endsWith(QLatin1String(".stm"), Qt::CaseInsensitive))
        stem.chop(4);
    return {repositoryPath, stem + QStringLiteral(".journal"), stem + QStringLiteral(".previous.stm"),
            stem + QStringLiteral(".previous.journal")};
}

quint64 ReplayJournal(StoredPacket &packet, const std::vector<const JournalContents *> &journals, LoadedRepository &loaded)
{
    // applied is the last change the packet holds; highest is the largest number met in any header
    // or record, including skipped ones.
    quint64 applied = packet.journalSeq;
    quint64 highest = applied;
    // The Replayer is only built once a batch decodes, so without one there is no indexing and no
    // finish().
    std::unique_ptr<Replayer> replayer;
    for (const JournalContents *journal : journals) {
        highest = std::max(highest, journal->baseSeq);
        for (const JournalRecord &record : journal->records) {
            highest = std::max(highest, record.seq);
            // Records the repository holds already, or seen in the previous journal.
            if (record.seq <= applied)
                continue;
            // With applied 5 and record 9, changes 6 to 8 are reported, and changesLost grows by 3
            // when applied is above 0; the count is clamped to INT32_MAX.
            if (record.seq != applied + 1) {
                qWarning("Journal changes %llu to %llu are missing; the changes after them are applied as they are",
                         static_cast<unsigned long long>(applied + 1), static_cast<unsigned long long>(record.seq - 1));
                // A packet without a sequence number (none, or an old file) says nothing of what came first.
                if (applied > 0)
                    loaded.changesLost += int(std::min<quint64>(record.seq - applied - 1, quint64(INT32_MAX)));
            }
            // applied advances before decoding, so a record that fails to decode counts as
            // skipped, not as a gap before the next record.
            applied = record.seq;
            ItemChangeBatch batch;
            try {
                batch = DecodeChangeBatch(record.payload.constData(), record.payload.size());
            } catch (const PacketFormatError &e) {
                ++loaded.changesSkipped;
                qWarning("Journal record %llu skipped: %s", static_cast<unsigned long long>(record.seq), e.what());
                continue;
            }
            if (!replayer)
                replayer = std::make_unique<Replayer>(packet, loaded);
            replayer->apply(record.seq, batch);
        }
    }
    if (replayer)
        replayer->finish();
    packet.journalSeq = applied;
    return highest;
}

LoadedRepository LoadRepositoryFiles(const QString &repositoryPath)
{
    const RepositoryFiles files = RepositoryFiles::of(repositoryPath);
    LoadedRepository loaded;
    // Only PacketFormatError is caught for either repository file; an IoError goes to the caller.
    loaded.repositoryExists = QFileInfo::exists(files.repository);
    bool haveBase = false;
    if (loaded.repositoryExists) {
        try {
            loaded.packet = readPacket(files.repository);
            loaded.currentFormat = loaded.packet.formatVersion == kItemPacketVersion;
            haveBase = true;
        } catch (const PacketFormatError &e) {
            loaded.repositoryDamage = QString::fromUtf8(e.what());
        }
    }
    if (!haveBase) {
        // A damaged repository file, or none: a compaction was cut off between its two renames, or the
        // file was lost. The previous generation and the journals after it hold what it held.
        loaded.packet = emptyPacket();
        // When the previous file fails too, the empty packet stays and fromPrevious stays false.
        if (QFileInfo::exists(files.previous)) {
            try {
                loaded.packet = readPacket(files.previous);
                loaded.fromPrevious = true;
            } catch (const PacketFormatError &e) {
                qWarning().noquote() << "The previous repository file" << files.previous << "is damaged too:" << e.what();
            }
        }
    }

    JournalContents journal;
    try {
        // A file that is no journal leaves journal empty (exists false) and records why; an
        // IoError still propagates.
        journal = ReadJournalFile(files.journal);
    } catch (const PacketFormatError &e) {
        loaded.journalDamage = QString::fromUtf8(e.what());
    }
    // Only needed when the journal does not start where the repository ends (or where, is not known).
    JournalContents previousJournal;
    // The previous journal is read when the current one is missing, starts after a change the
    // packet lacks (as after falling back a generation), has a damaged header (its baseSeq is 0,
    // so the comparison alone would miss it), or was rejected.
    if (!journal.exists || journal.baseSeq > loaded.packet.journalSeq || journal.headerDamaged || !loaded.journalDamage.isEmpty())
        previousJournal = readPreviousJournal(files.previousJournal);

    // Only the current journal's torn tail is reported.
    loaded.damagedStretches = journal.damagedStretches + previousJournal.damagedStretches;
    loaded.tornTail = journal.tornTail;
    if (previousJournal.damaged())
        loaded.damagedJournals.push_back(files.previousJournal);
    if (journal.damaged())
        loaded.damagedJournals.push_back(files.journal);
    if (loaded.packet.matchesCurrentStructure()) {
        loaded.lastSeq = ReplayJournal(loaded.packet, {&previousJournal, &journal}, loaded);
        // Whole records at the end that fail their check: saved changes after the last one read.
        if (journal.damagedTailRecords > 0 && journal.damagedTailSeq > loaded.packet.journalSeq)
            loaded.changesLost += journal.damagedTailRecords;
    } else {
        // A repository of an earlier structure is converted and written whole at once after loading; a
        // journal never follows one.
        loaded.lastSeq = std::max(loaded.packet.journalSeq, journal.records.empty() ? journal.baseSeq : journal.records.back().seq);
        if (!journal.records.empty())
            qWarning("The journal beside a repository of an earlier structure is not applied");
    }
    // Payloads are dropped; the writer only needs where the journal ends and its flags.
    journal.records.clear();
    loaded.journal = std::move(journal);
    return loaded;
}
