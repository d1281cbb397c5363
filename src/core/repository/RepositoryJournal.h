#pragma once
#include "core/repository/ItemTable.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// The change journal beside the repository file ("ClipboardContainer.journal"): every change of the item
// table since the repository file was last written, appended as one record and flushed to the disk before
// the change counts as saved.
//
// The file: a header (magic, format version, the sequence number of the last change the repository file
// held when the journal was started, CRC-32), then records. A record: magic, payload length, sequence
// number, CRC-32 of length, number and payload, then the payload: one batch of changes. The header and
// each record are scrambled with the data-file key, each from the key's start, so that a record's bytes do
// not depend on where it lies (a journal can be cut and its tail copied as it is) and every record starts
// with the same scrambled magic (a reader finds the next record after a damaged one). Numbers are
// little-endian.

// One change, by item ID, independent of row positions. Insert appends at the end of the stored order.
// Fields sets some fields of an item and keeps the rest: a touch writes two numbers, not the item's
// content again (readers before this kind skip a record that holds one).
struct ItemChange
{
    enum Kind : quint8 { Insert = 1, Update = 2, Delete = 3, Fields = 4 };
    Kind kind = Insert;
    int id = 0;
    std::shared_ptr<const ItemRecord> record; // the whole record for Insert and Update; for Fields, the new values
    ItemFieldSet fields = 0;                   // Fields: the fields set
};

// The changes one save makes durable, and the table's next ID after them (a deleted item's ID is never
// given again).
struct ItemChangeBatch
{
    int nextId = 1;
    std::vector<ItemChange> changes;
};

QByteArray EncodeChangeBatch(const ItemChangeBatch &batch);
// Throws PacketFormatError.
ItemChangeBatch DecodeChangeBatch(const char *data, qsizetype size);

constexpr qsizetype kJournalHeaderSize = 24;
constexpr qsizetype kJournalRecordHeaderSize = 20;

// Scrambled bytes of a journal header and of one record.
QByteArray EncodeJournalHeader(quint64 baseSeq);
QByteArray EncodeJournalRecord(quint64 seq, const QByteArray &payload);
// The same of EncodeChangeBatch(batch), built in one buffer.
QByteArray EncodeJournalRecord(quint64 seq, const ItemChangeBatch &batch);

struct JournalRecord
{
    quint64 seq = 0;
    QByteArray payload; // plain
};

// A journal as read. Records are in file order, each with a higher sequence number than the one before;
// damaged stretches between good records are skipped and counted, and reading goes on at the next place
// where a whole record checks out (its length, checksum and sequence number). goodLength is the end of
// the last good record (the header's end when there is none): what lies after it is a torn or damaged
// tail that the writer cuts off before appending.
struct JournalContents
{
    bool exists = false;
    quint64 baseSeq = 0; // 0 when the header is damaged
    std::vector<JournalRecord> records;
    qsizetype goodLength = 0;
    qsizetype size = 0;
    int damagedStretches = 0;
    bool tornTail = false;
    // The header did not check out; the records behind it were read all the same. Nothing may be
    // appended to such a journal: it is replaced.
    bool headerDamaged = false;
    // Whole records in the tail (their full announced length is there) that fail their check: changes
    // that had been saved and cannot be read, unlike a record a crash cut short. damagedTailSeq is the
    // sequence number the first of them claims (unchecked).
    int damagedTailRecords = 0;
    quint64 damagedTailSeq = 0;

    // Anything was skipped apart from a record cut short.
    bool damaged() const { return headerDamaged || damagedStretches > 0 || damagedTailRecords > 0; }
};

// Throws PacketFormatError when the bytes are no journal (neither its header nor any record is found)
// or a journal of an unknown format version.
JournalContents ParseJournal(const QByteArray &bytes);
// A missing or empty file gives an empty journal (exists false). Throws IoError when the file cannot be
// read, PacketFormatError as ParseJournal.
JournalContents ReadJournalFile(const QString &path);

// Appends records to a journal file. Each append is written and flushed to the disk before it returns; an
// append that fails (a full disk, a file size limit) is cut back off, so the file is exactly as before.
class JournalWriter
{
public:
    JournalWriter() = default;
    ~JournalWriter();
    JournalWriter(const JournalWriter &) = delete;
    JournalWriter &operator=(const JournalWriter &) = delete;

    // Opens an existing journal for appending after its first goodLength bytes; a longer file is cut
    // there first. Throws IoError.
    void open(const QString &path, qsizetype goodLength);
    void close();
    bool isOpen() const { return m_fd >= 0; }
    qsizetype size() const { return m_size; }
    const QString &path() const { return m_path; }
    // Throws IoError; the file is then as it was before the call.
    void append(const QByteArray &bytes);
    // The same of EncodeJournalRecord(seq, batch), written in pieces: a large content goes out from where
    // the item keeps it, through a small buffer, never as a whole copy.
    void appendRecord(quint64 seq, const ItemChangeBatch &batch);

private:
    [[noreturn]] void cutBackAndThrow(int error);

    int m_fd = -1;
    qsizetype m_size = 0;
    QString m_path;
};

// Replaces the journal at path by a new one that starts after change baseSeq and holds tail (whole
// records as read from the old journal). The old journal is kept as previousPath. Every step is a
// rename of a file written and flushed beforehand, so a crash leaves either journal complete. Throws
// IoError.
void StartNewJournal(const QString &path, const QString &previousPath, quint64 baseSeq, const QByteArray &tail);

// Flushes a folder's entries (renames) to the disk; best effort.
void SyncFolderOf(const QString &path);
