#pragma once
#include "core/repository/ItemTable.h"

#include <QByteArray>
#include <memory>
#include <stdexcept>
#include <vector>

class ContentFile;

// The repository file's content before scrambling: a magic text and format version, the stored record
// structure (field count, then each field's name, type and size), every record with each value behind a
// null flag, and a trailer: the sequence number of the last journal change the file holds, the next ID to
// give, the record count and a CRC-32 of every byte before it. Older format versions are still read:
// version 3 had no sequence number and no checksum, version 2 had only the count in its trailer, version 1
// had the count before the records; the next ID of the last two is one above the highest stored ID. Numbers are little-endian; a text is its length in UTF-16
// code units, then one byte per character when all lie below 256 (marked by the length's top bit), else
// UTF-16 LE.

// A stored packet read back. Values of stored fields that the current record also has are placed at that
// field's position, still in their stored type; values of other stored fields are dropped.
struct StoredPacket
{
    std::vector<FieldDef> fields; // the stored structure, in stored order
    std::vector<int> mapping;     // per stored field: the current field of the same name, or -1
    std::vector<ItemRecord> records;
    int nextId = 0; // the stored next ID; 0 when the file kept none
    quint64 journalSeq = 0; // the last journal change the file holds; 0 for files older than the journal
    quint32 formatVersion = 0; // the version the file was written in

    // Same field count, and every stored field exists now with the same type and size.
    bool matchesCurrentStructure() const;
};

// A packet that is not ours, truncated or inconsistent.
class PacketFormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Every record of the table in stored order, with the current structure.
QByteArray EncodeItemPacket(const ItemTable &table, quint64 journalSeq = 0);
// The same into a buffer that keeps its memory between calls: a large fresh allocation costs a page fault
// per 4 KB on first touch, which would be most of the time of a save.
void EncodeItemPacket(const ItemTable &table, QByteArray &buffer, quint64 journalSeq = 0);
// Throws PacketFormatError. Counts and lengths are checked against the bytes present before anything is
// allocated for them, so hostile input costs at most a small multiple of its own size. With contentFile
// (the open file the bytes were read from and unscrambled), contents of kContentKeptOnDiskFrom bytes and
// more stay in that file (StoredContent.h) and are read when used.
StoredPacket DecodeItemPacket(const QByteArray &bytes, const std::shared_ptr<const ContentFile> &contentFile = {});

// The format version written now.
constexpr quint32 kItemPacketVersion = 4;
constexpr qsizetype kItemPacketTrailerSize = 20;

// The pieces of a packet of the current structure, for a writer that keeps encoded records between saves:
// header + each record + trailer gives exactly what EncodeItemPacket gives. The header never changes.
QByteArray EncodeItemPacketHeader();
// Room for the record in its widest form; EncodeItemRecord writes at most this many bytes and returns the
// end of what it wrote.
qsizetype MaxEncodedRecordSize(const ItemRecord &record);
char *EncodeItemRecord(const ItemRecord &record, char *out);
// One record of the current structure from data; *used receives its length. Throws PacketFormatError.
ItemRecord DecodeItemRecord(const char *data, qsizetype size, qsizetype *used);
// The same for some fields of a record only, in field order: room, writing, and reading them into values.
// A record whose content is in memory and not null, as the bytes before the content's characters, the
// characters where the record keeps them (Latin-1 or UTF-16 LE, valid as long as the record), and the
// bytes after them: together exactly what EncodeItemRecord writes, without a copy of the content.
struct EncodedAroundContent
{
    QByteArray before;
    const char *content = nullptr;
    qsizetype contentBytes = 0;
    QByteArray after;
};
EncodedAroundContent EncodeItemRecordAroundContent(const ItemRecord &record);
qsizetype MaxEncodedFieldsSize(const ItemRecord &record, ItemFieldSet fields);
char *EncodeItemFields(const ItemRecord &record, ItemFieldSet fields, char *out);
void DecodeItemFields(const char *data, qsizetype size, ItemFieldSet fields, ItemValues &values, qsizetype *used);
// CRC-32 of data, continuing from crc (0 at the start).
quint32 ItemPacketChecksum(quint32 crc, const char *data, qsizetype size);
// Writes kItemPacketTrailerSize bytes; crcBefore is the checksum of every byte before the trailer.
void EncodeItemPacketTrailer(quint32 recordCount, quint32 nextId, quint64 journalSeq, quint32 crcBefore, char *out);

// The packet writer for tests and tools that need other structures (older files, foreign sizes) or an
// earlier format version. nextId is written by versions 3 and up, journalSeq by the current one only.
QByteArray EncodeItemPacket(const std::vector<FieldDef> &fields, const std::vector<std::vector<QVariant>> &records,
                            quint32 formatVersion = kItemPacketVersion, quint32 nextId = 0, quint64 journalSeq = 0);
