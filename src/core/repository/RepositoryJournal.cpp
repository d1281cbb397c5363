/*
 * Defines the on-disk journal of item changes: a header with magic, version, base sequence and
 * checksum, then records of magic, payload length, sequence number, checksum and payload, each
 * record scrambled on its own from the key's start. The encoders build headers and records in
 * memory, and JournalWriter::appendRecord streams a record straight from the items' memory.
 * ParseJournal reads a journal back, skips damaged stretches by searching for the next record
 * magic, and reports goodLength, the end of the last accepted record. JournalWriter::open
 * truncates the file to that length before appending. Each append is followed by fdatasync and, on
 * failure, is cut back to the last whole record. StartNewJournal replaces the journal atomically
 * and keeps the old one under the previous name.
 */
#include "core/repository/RepositoryJournal.h"

#include "core/files/AtomicFile.h"
#include "core/Errors.h"
#include "core/repository/RepositoryPacket.h"
#include "core/files/Scrambler.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr char kHeaderMagic[8] = {'H', 'R', 'D', 'L', 'Y', 'J', 'N', 'L'};
constexpr char kRecordMagic[4] = {'H', 'J', 'R', 'C'};
constexpr quint32 kJournalVersion = 1;
// A change batch never comes near this; a larger length is damage, not a record.
constexpr quint32 kMaxPayload = 0x40000000u;

// A failure that left errno at zero is reported as EIO, so the message is never the text for "no
// error".
QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error != 0 ? error : EIO));
}

// The scrambled form of the record magic: every record starts with it.
const QByteArray &scrambledRecordMagic()
{
    // Computed once. Because each record is scrambled from the key's start, its magic always
    // scrambles to these same bytes, which lets the parser find record starts in scrambled data.
    static const QByteArray magic = Scrambled(QByteArray(kRecordMagic, sizeof(kRecordMagic)));
    return magic;
}

// The plain record at offset when a whole, intact one is there.
bool readRecordAt(const QByteArray &bytes, qsizetype offset, JournalRecord *record, qsizetype *end)
{
    // Nothing in the output parameters is set unless the record passes every check. A false result
    // leaves the caller free to search onward.
    const qsizetype available = bytes.size() - offset;
    if (available < kJournalRecordHeaderSize)
        return false;
    // Each record is scrambled on its own from the key's start: its header can be read alone first.
    const QByteArray head = Unscrambled(QByteArray::fromRawData(bytes.constData() + offset, kJournalRecordHeaderSize));
    if (std::memcmp(head.constData(), kRecordMagic, sizeof(kRecordMagic)) != 0)
        return false;
    // A length past kMaxPayload or past the end of the data is rejected before the whole record is
    // unscrambled. A damaged length therefore cannot make the reader allocate or read beyond the
    // file.
    const quint32 length = qFromLittleEndian<quint32>(head.constData() + 4);
    if (length > kMaxPayload || qsizetype(length) > available - kJournalRecordHeaderSize)
        return false;
    QByteArray plain = Unscrambled(QByteArray::fromRawData(bytes.constData() + offset, kJournalRecordHeaderSize + length));
    const char *p = plain.constData();
    // The checksum covers the length, the sequence number and the payload.
    if (ItemPacketChecksum(ItemPacketChecksum(0, p + 4, 12), p + kJournalRecordHeaderSize, length)
        != qFromLittleEndian<quint32>(p + 16))
        return false;
    // The sequence number is taken only after the checksum matches. The payload is an owned copy,
    // so the record outlives bytes.
    record->seq = qFromLittleEndian<quint64>(p + 8);
    record->payload = plain.mid(kJournalRecordHeaderSize);
    *end = offset + kJournalRecordHeaderSize + length;
    return true;
}

// Loops over partial writes and retries on EINTR. A write that returns zero counts as a failure,
// reported as ENOSPC when errno was not set. The caller learns of any failure only through error.
void writeAll(int fd, const char *data, qsizetype size, int *error)
{
    while (size > 0) {
        errno = 0;
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *error = errno != 0 ? errno : ENOSPC;
            return;
        }
        data += n;
        size -= n;
    }
}
} // namespace

namespace {
// The batch written into out after offset bytes left for a header; out is cut to the end of the batch.
void encodeChangeBatchAt(const ItemChangeBatch &batch, QByteArray &out, qsizetype offset)
{
    // First an upper bound: 8 bytes for next ID and count, then 5 per change (kind and ID), plus
    // the field mask and the largest field encoding, or the largest record encoding. A delete adds
    // nothing, so one delete at offset 0 gives 13 bytes.
    qsizetype size = offset + 8;
    for (const ItemChange &c : batch.changes)
        size += 5
                + (c.kind == ItemChange::Fields ? 4 + MaxEncodedFieldsSize(*c.record, c.fields)
                   : c.record                   ? MaxEncodedRecordSize(*c.record)
                                                : 0);
    // Uninitialized because every byte up to the cut below is written. The bound may exceed the
    // real size, which the final resize trims.
    out = QByteArray(size, Qt::Uninitialized);
    char *p = out.data() + offset;
    qToLittleEndian(quint32(batch.nextId), p);
    qToLittleEndian(quint32(batch.changes.size()), p + 4);
    p += 8;
    for (const ItemChange &c : batch.changes) {
        *p++ = char(c.kind);
        qToLittleEndian(qint32(c.id), p);
        p += 4;
        if (c.kind == ItemChange::Fields) {
            qToLittleEndian(quint32(c.fields), p);
            p = EncodeItemFields(*c.record, c.fields, p + 4);
        } else if (c.kind != ItemChange::Delete) {
            p = EncodeItemRecord(*c.record, p);
        }
    }
    out.resize(p - out.constData());
}
} // namespace

QByteArray EncodeChangeBatch(const ItemChangeBatch &batch)
{
    QByteArray out;
    encodeChangeBatchAt(batch, out, 0);
    return out;
}

ItemChangeBatch DecodeChangeBatch(const char *data, qsizetype size)
{
    // Checks run before anything is trusted, so a damaged payload that passed the record checksum
    // is rejected with a message and never read past its end.
    if (size < 8)
        throw PacketFormatError("a journal record is too short");
    ItemChangeBatch batch;
    const quint32 nextId = qFromLittleEndian<quint32>(data);
    if (nextId > quint32(INT32_MAX))
        throw PacketFormatError("a journal record holds an impossible next ID");
    batch.nextId = int(nextId);
    const quint32 count = qFromLittleEndian<quint32>(data + 4);
    // Every change takes at least five bytes.
    if (qint64(count) * 5 > size - 8)
        throw PacketFormatError("a journal record announces more changes than it holds");
    qsizetype at = 8;
    batch.changes.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        if (size - at < 5)
            throw PacketFormatError("a journal record ends too early");
        ItemChange c;
        const quint8 kind = quint8(data[at]);
        // The kind byte must lie within the range from Insert to Fields.
        if (kind < ItemChange::Insert || kind > ItemChange::Fields)
            throw PacketFormatError("a journal record holds an unknown change");
        c.kind = ItemChange::Kind(kind);
        c.id = qFromLittleEndian<qint32>(data + at + 1);
        at += 5;
        if (c.kind == ItemChange::Fields) {
            if (size - at < 4)
                throw PacketFormatError("a journal record ends too early");
            c.fields = qFromLittleEndian<quint32>(data + at);
            at += 4;
            // A field change must name at least one known field and never the ID, so replaying it
            // cannot move an item to another ID.
            if (c.fields == 0 || (c.fields & ~AllItemFields) || (c.fields & FieldBit(fID)))
                throw PacketFormatError("a journal record sets unknown fields");
            auto record = std::make_shared<ItemRecord>();
            qsizetype used = 0;
            DecodeItemFields(data + at, size - at, c.fields, record->values, &used);
            at += used;
            c.record = std::move(record);
        } else if (c.kind != ItemChange::Delete) {
            qsizetype used = 0;
            auto record = std::make_shared<ItemRecord>(DecodeItemRecord(data + at, size - at, &used));
            at += used;
            const QVariant &id = record->values[fID];
            // The ID inside the record must match the change's own ID, or replay would put the
            // item under two keys.
            if (id.typeId() != QMetaType::Int || id.toInt() != c.id)
                throw PacketFormatError("a journal record holds an item under another ID");
            c.record = std::move(record);
        }
        batch.changes.push_back(std::move(c));
    }
    // The payload must be used up exactly. Leftover bytes mean the payload does not match what was
    // encoded.
    if (at != size)
        throw PacketFormatError("a journal record holds bytes after its last change");
    return batch;
}

QByteArray EncodeJournalHeader(quint64 baseSeq)
{
    QByteArray out(kJournalHeaderSize, Qt::Uninitialized);
    char *p = out.data();
    std::memcpy(p, kHeaderMagic, sizeof(kHeaderMagic));
    qToLittleEndian(kJournalVersion, p + 8);
    qToLittleEndian(baseSeq, p + 12);
    // The header checksum covers the magic, the version and the base sequence (the first 20
    // bytes).
    qToLittleEndian(ItemPacketChecksum(0, p, 20), p + 20);
    ScrambleInPlace(out);
    return out;
}

QByteArray EncodeJournalRecord(quint64 seq, const ItemChangeBatch &batch)
{
    // The batch is encoded behind room for the header, so that a large item is not copied once more.
    QByteArray out;
    // The checksum covers bytes 4 to 15, the length and the sequence, followed by the payload.
    // This is the same order that readRecordAt checks.
    encodeChangeBatchAt(batch, out, kJournalRecordHeaderSize);
    char *p = out.data();
    const qsizetype payloadSize = out.size() - kJournalRecordHeaderSize;
    std::memcpy(p, kRecordMagic, sizeof(kRecordMagic));
    qToLittleEndian(quint32(payloadSize), p + 4);
    qToLittleEndian(seq, p + 8);
    quint32 crc = ItemPacketChecksum(0, p + 4, 12);
    crc = ItemPacketChecksum(crc, p + kJournalRecordHeaderSize, payloadSize);
    qToLittleEndian(crc, p + 16);
    ScrambleInPlace(out);
    return out;
}

// Same layout as the batch overload, for a payload that is already encoded. Here the payload is
// copied behind the header.
QByteArray EncodeJournalRecord(quint64 seq, const QByteArray &payload)
{
    QByteArray out(kJournalRecordHeaderSize + payload.size(), Qt::Uninitialized);
    char *p = out.data();
    std::memcpy(p, kRecordMagic, sizeof(kRecordMagic));
    qToLittleEndian(quint32(payload.size()), p + 4);
    qToLittleEndian(seq, p + 8);
    std::memcpy(p + kJournalRecordHeaderSize, payload.constData(), size_t(payload.size()));
    quint32 crc = ItemPacketChecksum(0, p + 4, 12);
    crc = ItemPacketChecksum(crc, payload.constData(), payload.size());
    qToLittleEndian(crc, p + 16);
    ScrambleInPlace(out);
    return out;
}

JournalContents ParseJournal(const QByteArray &bytes)
{
    JournalContents journal;
    // An empty file counts as no journal: it has no base sequence and no records.
    journal.exists = !bytes.isEmpty();
    journal.size = bytes.size();
    if (bytes.isEmpty())
        return journal;
    bool headerMagic = false;
    if (bytes.size() >= kJournalHeaderSize) {
        const QByteArray header = Unscrambled(bytes.left(kJournalHeaderSize));
        const char *h = header.constData();
        // The magic is checked on its own so that a journal with a damaged header can be told
        // apart from a file that is no journal at all (see the end).
        headerMagic = std::memcmp(h, kHeaderMagic, sizeof(kHeaderMagic)) == 0;
        if (headerMagic && ItemPacketChecksum(0, h, 20) == qFromLittleEndian<quint32>(h + 20)) {
            // A journal of another version is refused outright rather than read as damage.
            if (qFromLittleEndian<quint32>(h + 8) != kJournalVersion)
                throw PacketFormatError("the journal was written in an unknown format version");
            journal.baseSeq = qFromLittleEndian<quint64>(h + 12);
        } else {
            // With a damaged header, baseSeq keeps its default, and records are searched from
            // offset 0 because the header bytes cannot be skipped with certainty.
            journal.headerDamaged = true;
        }
    } else {
        journal.headerDamaged = true;
    }

    // Each record carries its own checksum and sequence number: a damaged header or record loses only
    // itself, and reading goes on at the next record that checks out.
    qsizetype at = journal.headerDamaged ? 0 : kJournalHeaderSize;
    journal.goodLength = at;
    // Sequence numbers must strictly increase. A record that repeats or goes back is passed over
    // like damage, and the search continues for a later one.
    const auto follows = [&journal](const JournalRecord &record) {
        return journal.records.empty() || record.seq > journal.records.back().seq;
    };
    while (at < bytes.size()) {
        JournalRecord record;
        qsizetype end = 0;
        if (readRecordAt(bytes, at, &record, &end) && follows(record)) {
            journal.records.push_back(std::move(record));
            // goodLength always ends at the last accepted record. The writer truncates to it, so
            // nothing after it survives the next append.
            at = journal.goodLength = end;
            continue;
        }
        qsizetype next = at;
        bool found = false;
        // Resynchronizes by searching for the scrambled magic from one byte further on. Each hit
        // is then checked in full, so payload bytes that happen to match the magic are passed
        // over.
        while ((next = bytes.indexOf(scrambledRecordMagic(), next + 1)) >= 0) {
            if (readRecordAt(bytes, next, &record, &end) && follows(record)) {
                found = true;
                break;
            }
        }
        if (!found)
            break;
        // A damaged header alone is no damaged stretch: it is counted as such.
        if (!(journal.headerDamaged && at == 0 && next == kJournalHeaderSize))
            ++journal.damagedStretches;
        journal.records.push_back(std::move(record));
        at = journal.goodLength = end;
    }
    // Bytes after the last accepted record form the tail. That includes the case where the scan
    // stopped in the middle of damage.
    if (at < bytes.size()) {
        // The tail: a record cut short by a crash was never confirmed as saved; a whole one that fails its
        // check was.
        journal.tornTail = true;
        // Counts tail positions that hold an intact magic and a length that fits in the file. Each
        // is a whole record whose checksum failed. The loop starts with the tail's own first byte
        // and ends when no further magic is found.
        for (qsizetype start = at; start >= 0 && start + kJournalRecordHeaderSize <= bytes.size();
             start = bytes.indexOf(scrambledRecordMagic(), start + 1)) {
            const QByteArray head = Unscrambled(QByteArray::fromRawData(bytes.constData() + start, kJournalRecordHeaderSize));
            if (std::memcmp(head.constData(), kRecordMagic, sizeof(kRecordMagic)) != 0)
                continue;
            const quint32 length = qFromLittleEndian<quint32>(head.constData() + 4);
            if (length > kMaxPayload || qsizetype(length) > bytes.size() - start - kJournalRecordHeaderSize)
                continue;
            // Only the first such record's sequence is kept, read from its unverified header.
            if (journal.damagedTailRecords++ == 0)
                journal.damagedTailSeq = qFromLittleEndian<quint64>(head.constData() + 8);
        }
    }
    // Thrown only when neither the header magic nor any record was recognized. A journal whose
    // header is wrecked but whose records check out is still read.
    if (journal.headerDamaged && !headerMagic && journal.records.empty())
        throw PacketFormatError("it is not a Hoardly journal");
    return journal;
}

JournalContents ReadJournalFile(const QString &path)
{
    // A missing journal gives an empty, default JournalContents rather than an error.
    if (!QFileInfo::exists(path))
        return {};
    return ParseJournal(ReadWholeFile(path));
}

JournalWriter::~JournalWriter()
{
    close();
}

void JournalWriter::close()
{
    // Idempotent: the descriptor is reset to -1, so a second close, or the destructor after a
    // failed write, does nothing.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_size = 0;
}

void JournalWriter::open(const QString &path, qsizetype goodLength)
{
    close();
    const QByteArray name = QFile::encodeName(path);
    // Opened without O_CREAT, so the journal must already exist, for instance created by
    // StartNewJournal.
    const int fd = ::open(name.constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        throw IoError(QStringLiteral("Cannot write \"%1\": %2").arg(path, systemError(errno)));
    const off_t size = ::lseek(fd, 0, SEEK_END);
    // A torn or damaged tail goes before anything is appended, or new records would follow garbage.
    if (size < 0 || (size > goodLength && (::ftruncate(fd, goodLength) != 0 || ::fdatasync(fd) != 0))
        || ::lseek(fd, goodLength, SEEK_SET) != goodLength) {
        // errno is saved before close(), which could overwrite it.
        const int error = errno;
        ::close(fd);
        throw IoError(QStringLiteral("Cannot write \"%1\": %2").arg(path, systemError(error)));
    }
    m_fd = fd;
    // m_size tracks where the next record starts; cutBackAndThrow truncates back to it.
    m_size = goodLength;
    m_path = path;
}

void JournalWriter::append(const QByteArray &bytes)
{
    if (m_fd < 0)
        throw IoError(QStringLiteral("Cannot write \"%1\": the journal is not open").arg(m_path));
    int error = 0;
    writeAll(m_fd, bytes.constData(), bytes.size(), &error);
    // The data counts as saved only after fdatasync. m_size grows only then, so a failure leaves
    // m_size at the last whole record.
    if (error == 0 && ::fdatasync(m_fd) != 0)
        error = errno != 0 ? errno : EIO;
    if (error != 0)
        cutBackAndThrow(error);
    m_size += bytes.size();
}

void JournalWriter::cutBackAndThrow(int error)
{
    // What went out is cut off again: the journal ends with the last whole record.
    if (::ftruncate(m_fd, m_size) != 0 || ::lseek(m_fd, m_size, SEEK_SET) != m_size) {
        // The file can no longer be trusted to end where we think: the next save writes everything.
        close();
    } else {
        ::fdatasync(m_fd);
    }
    throw IoError(QStringLiteral("Cannot write \"%1\": %2").arg(m_path, systemError(error)));
}

namespace {
// A content of at least this many bytes is written from the item's own memory.
constexpr qsizetype kWrittenInPlaceFrom = qsizetype(1) << 20;
constexpr qsizetype kScrambleBuffer = qsizetype(1) << 20;

// A record's payload as pieces: bytes encoded here, and large contents where their items keep them.
class PayloadPieces
{
public:
    // Produces the same byte sequence as EncodeChangeBatch. The difference is that a large content
    // of an insert or update is referenced where its item keeps it instead of being copied into
    // the payload.
    explicit PayloadPieces(const ItemChangeBatch &batch)
    {
        QByteArray head(8, Qt::Uninitialized);
        qToLittleEndian(quint32(batch.nextId), head.data());
        qToLittleEndian(quint32(batch.changes.size()), head.data() + 4);
        own(std::move(head));
        for (const ItemChange &c : batch.changes) {
            const ItemValues *values = c.record ? &c.record->values : nullptr;
            // The content is written in place only when it is held in memory and is not null. Wide
            // text must also be on a little-endian host, so its bytes already have the file's
            // order, and it must be at least 1 MiB. Example: 600,000 wide characters make 1.2 MB
            // and go in place, while 600,000 narrow ones are encoded.
            const bool inPlace = (c.kind == ItemChange::Insert || c.kind == ItemChange::Update) && !values->contentOnDisk()
                                 && !values->isNull(fTheContent)
                                 && (Q_BYTE_ORDER == Q_LITTLE_ENDIAN || !values->contentIsWide())
                                 && values->contentSize() * (values->contentIsWide() ? 2 : 1) >= kWrittenInPlaceFrom;
            if (!inPlace) {
                ItemChangeBatch one;
                one.changes.push_back(c);
                // The change alone, without the batch's own eight bytes.
                own(EncodeChangeBatch(one).mid(8));
                continue;
            }
            QByteArray kindAndId(5, Qt::Uninitialized);
            kindAndId[0] = char(c.kind);
            qToLittleEndian(qint32(c.id), kindAndId.data() + 1);
            own(std::move(kindAndId));
            EncodedAroundContent parts = EncodeItemRecordAroundContent(*c.record);
            own(std::move(parts.before));
            // This piece borrows the item's memory, so the batch must stay alive while the pieces
            // are used. That holds here, because PayloadPieces lives only inside appendRecord. Its
            // size is added by hand, since own() is not used.
            m_pieces.push_back({QByteArray(), parts.content, parts.contentBytes});
            m_size += parts.contentBytes;
            own(std::move(parts.after));
        }
    }
    qsizetype size() const { return m_size; }
    template <typename F> void forEach(F &&f) const
    {
        for (const Piece &p : m_pieces)
            f(p.data, p.size);
    }

private:
    struct Piece
    {
        QByteArray owned;
        const char *data;
        qsizetype size;
    };
    void own(QByteArray bytes)
    {
        m_size += bytes.size();
        // The pointer is taken before the move. Moving a QByteArray keeps its buffer, so data
        // still points into owned.
        const char *data = bytes.constData();
        const qsizetype size = bytes.size();
        m_pieces.push_back({std::move(bytes), data, size});
    }
    std::vector<Piece> m_pieces;
    qsizetype m_size = 0;
};
} // namespace

void JournalWriter::appendRecord(quint64 seq, const ItemChangeBatch &batch)
{
    if (m_fd < 0)
        throw IoError(QStringLiteral("Cannot write \"%1\": the journal is not open").arg(m_path));
    const PayloadPieces payload(batch);
    char head[kJournalRecordHeaderSize];
    std::memcpy(head, kRecordMagic, sizeof(kRecordMagic));
    qToLittleEndian(quint32(payload.size()), head + 4);
    qToLittleEndian(seq, head + 8);
    quint32 crc = ItemPacketChecksum(0, head + 4, 12);
    // The checksum is built piece by piece, giving the same result as over one contiguous payload,
    // so the record is never joined in memory.
    payload.forEach([&crc](const char *data, qsizetype size) { crc = ItemPacketChecksum(crc, data, size); });
    qToLittleEndian(crc, head + 16);

    // The record is scrambled as one stream from the key's start, a buffer at a time.
    QByteArray buffer;
    buffer.reserve(std::min(kScrambleBuffer, kJournalRecordHeaderSize + payload.size()));
    // The scrambler starts at the key's start, and its state carries across buffers. The record
    // reads back like one scrambled from the start in a single piece, which readRecordAt expects.
    uint16_t state = DataFileKey().start;
    int error = 0;
    const auto flush = [&] {
        state = ScrambleRangeInPlace(reinterpret_cast<uint8_t *>(buffer.data()), buffer.size(), state);
        if (error == 0)
            writeAll(m_fd, buffer.constData(), buffer.size(), &error);
        buffer.resize(0);
    };
    const auto put = [&](const char *data, qsizetype size) {
        // After the first write error no more data is gathered. flush still scrambles what is
        // pending but no longer writes it.
        while (size > 0 && error == 0) {
            const qsizetype n = std::min(size, kScrambleBuffer - buffer.size());
            buffer.append(data, n);
            data += n;
            size -= n;
            if (buffer.size() == kScrambleBuffer)
                flush();
        }
    };
    put(head, kJournalRecordHeaderSize);
    payload.forEach(put);
    if (!buffer.isEmpty())
        flush();
    // As in append, a record counts as written only after fdatasync. Any failure truncates the
    // file back to m_size.
    if (error == 0 && ::fdatasync(m_fd) != 0)
        error = errno != 0 ? errno : EIO;
    if (error != 0)
        cutBackAndThrow(error);
    m_size += kJournalRecordHeaderSize + payload.size();
}

// tail is appended after the new header as it stands. It is meant to be records already encoded
// and scrambled.
void StartNewJournal(const QString &path, const QString &previousPath, quint64 baseSeq, const QByteArray &tail)
{
    {
        // The writer lives in its own scope, so it is finished with before the folder is synced.
        AtomicFileWriter file(path);
        file.write(EncodeJournalHeader(baseSeq));
        file.write(tail);
        // The old journal is kept as the previous one before the new one takes its place; between the two
        // renames the loader finds every record in the previous journal.
        if (QFileInfo::exists(path) && std::rename(QFile::encodeName(path).constData(), QFile::encodeName(previousPath).constData()) != 0)
            throw IoError(QStringLiteral("Cannot rename \"%1\": %2").arg(path, systemError(errno)));
        file.commit();
    }
    SyncFolderOf(path);
}

void SyncFolderOf(const QString &path)
{
    // Syncing the folder makes the renames durable. If the folder cannot be opened, the sync is
    // skipped, and the result of fsync is not checked.
    const int fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}
