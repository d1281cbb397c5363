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

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error != 0 ? error : EIO));
}

// The scrambled form of the record magic: every record starts with it.
const QByteArray &scrambledRecordMagic()
{
    static const QByteArray magic = Scrambled(QByteArray(kRecordMagic, sizeof(kRecordMagic)));
    return magic;
}

// The plain record at offset when a whole, intact one is there.
bool readRecordAt(const QByteArray &bytes, qsizetype offset, JournalRecord *record, qsizetype *end)
{
    const qsizetype available = bytes.size() - offset;
    if (available < kJournalRecordHeaderSize)
        return false;
    // Each record is scrambled on its own from the key's start: its header can be read alone first.
    const QByteArray head = Unscrambled(QByteArray::fromRawData(bytes.constData() + offset, kJournalRecordHeaderSize));
    if (std::memcmp(head.constData(), kRecordMagic, sizeof(kRecordMagic)) != 0)
        return false;
    const quint32 length = qFromLittleEndian<quint32>(head.constData() + 4);
    if (length > kMaxPayload || qsizetype(length) > available - kJournalRecordHeaderSize)
        return false;
    QByteArray plain = Unscrambled(QByteArray::fromRawData(bytes.constData() + offset, kJournalRecordHeaderSize + length));
    const char *p = plain.constData();
    // The checksum covers the length, the sequence number and the payload.
    if (ItemPacketChecksum(ItemPacketChecksum(0, p + 4, 12), p + kJournalRecordHeaderSize, length)
        != qFromLittleEndian<quint32>(p + 16))
        return false;
    record->seq = qFromLittleEndian<quint64>(p + 8);
    record->payload = plain.mid(kJournalRecordHeaderSize);
    *end = offset + kJournalRecordHeaderSize + length;
    return true;
}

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
    qsizetype size = offset + 8;
    for (const ItemChange &c : batch.changes)
        size += 5 + (c.record ? MaxEncodedRecordSize(*c.record) : 0);
    out = QByteArray(size, Qt::Uninitialized);
    char *p = out.data() + offset;
    qToLittleEndian(quint32(batch.nextId), p);
    qToLittleEndian(quint32(batch.changes.size()), p + 4);
    p += 8;
    for (const ItemChange &c : batch.changes) {
        *p++ = char(c.kind);
        qToLittleEndian(qint32(c.id), p);
        p += 4;
        if (c.kind != ItemChange::Delete)
            p = EncodeItemRecord(*c.record, p);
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
        if (kind < ItemChange::Insert || kind > ItemChange::Delete)
            throw PacketFormatError("a journal record holds an unknown change");
        c.kind = ItemChange::Kind(kind);
        c.id = qFromLittleEndian<qint32>(data + at + 1);
        at += 5;
        if (c.kind != ItemChange::Delete) {
            qsizetype used = 0;
            auto record = std::make_shared<ItemRecord>(DecodeItemRecord(data + at, size - at, &used));
            at += used;
            const QVariant &id = record->values[fID];
            if (id.typeId() != QMetaType::Int || id.toInt() != c.id)
                throw PacketFormatError("a journal record holds an item under another ID");
            c.record = std::move(record);
        }
        batch.changes.push_back(std::move(c));
    }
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
    qToLittleEndian(ItemPacketChecksum(0, p, 20), p + 20);
    ScrambleInPlace(out);
    return out;
}

QByteArray EncodeJournalRecord(quint64 seq, const ItemChangeBatch &batch)
{
    // The batch is encoded behind room for the header, so that a large item is not copied once more.
    QByteArray out;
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
    journal.exists = !bytes.isEmpty();
    journal.size = bytes.size();
    if (bytes.isEmpty())
        return journal;
    bool headerMagic = false;
    if (bytes.size() >= kJournalHeaderSize) {
        const QByteArray header = Unscrambled(bytes.left(kJournalHeaderSize));
        const char *h = header.constData();
        headerMagic = std::memcmp(h, kHeaderMagic, sizeof(kHeaderMagic)) == 0;
        if (headerMagic && ItemPacketChecksum(0, h, 20) == qFromLittleEndian<quint32>(h + 20)) {
            if (qFromLittleEndian<quint32>(h + 8) != kJournalVersion)
                throw PacketFormatError("the journal was written in an unknown format version");
            journal.baseSeq = qFromLittleEndian<quint64>(h + 12);
        } else {
            journal.headerDamaged = true;
        }
    } else {
        journal.headerDamaged = true;
    }

    // Each record carries its own checksum and sequence number: a damaged header or record loses only
    // itself, and reading goes on at the next record that checks out.
    qsizetype at = journal.headerDamaged ? 0 : kJournalHeaderSize;
    journal.goodLength = at;
    const auto follows = [&journal](const JournalRecord &record) {
        return journal.records.empty() || record.seq > journal.records.back().seq;
    };
    while (at < bytes.size()) {
        JournalRecord record;
        qsizetype end = 0;
        if (readRecordAt(bytes, at, &record, &end) && follows(record)) {
            journal.records.push_back(std::move(record));
            at = journal.goodLength = end;
            continue;
        }
        qsizetype next = at;
        bool found = false;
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
    if (at < bytes.size()) {
        // The tail: a record cut short by a crash was never confirmed as saved; a whole one that fails its
        // check was.
        journal.tornTail = true;
        for (qsizetype start = at; start >= 0 && start + kJournalRecordHeaderSize <= bytes.size();
             start = bytes.indexOf(scrambledRecordMagic(), start + 1)) {
            const QByteArray head = Unscrambled(QByteArray::fromRawData(bytes.constData() + start, kJournalRecordHeaderSize));
            if (std::memcmp(head.constData(), kRecordMagic, sizeof(kRecordMagic)) != 0)
                continue;
            const quint32 length = qFromLittleEndian<quint32>(head.constData() + 4);
            if (length > kMaxPayload || qsizetype(length) > bytes.size() - start - kJournalRecordHeaderSize)
                continue;
            if (journal.damagedTailRecords++ == 0)
                journal.damagedTailSeq = qFromLittleEndian<quint64>(head.constData() + 8);
        }
    }
    if (journal.headerDamaged && !headerMagic && journal.records.empty())
        throw PacketFormatError("it is not a Hoardly journal");
    return journal;
}

JournalContents ReadJournalFile(const QString &path)
{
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
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_size = 0;
}

void JournalWriter::open(const QString &path, qsizetype goodLength)
{
    close();
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        throw IoError(QStringLiteral("Cannot write \"%1\": %2").arg(path, systemError(errno)));
    const off_t size = ::lseek(fd, 0, SEEK_END);
    // A torn or damaged tail goes before anything is appended, or new records would follow garbage.
    if (size < 0 || (size > goodLength && (::ftruncate(fd, goodLength) != 0 || ::fdatasync(fd) != 0))
        || ::lseek(fd, goodLength, SEEK_SET) != goodLength) {
        const int error = errno;
        ::close(fd);
        throw IoError(QStringLiteral("Cannot write \"%1\": %2").arg(path, systemError(error)));
    }
    m_fd = fd;
    m_size = goodLength;
    m_path = path;
}

void JournalWriter::append(const QByteArray &bytes)
{
    if (m_fd < 0)
        throw IoError(QStringLiteral("Cannot write \"%1\": the journal is not open").arg(m_path));
    int error = 0;
    writeAll(m_fd, bytes.constData(), bytes.size(), &error);
    if (error == 0 && ::fdatasync(m_fd) != 0)
        error = errno != 0 ? errno : EIO;
    if (error != 0) {
        // What went out is cut off again: the journal ends with the last whole record.
        if (::ftruncate(m_fd, m_size) != 0 || ::lseek(m_fd, m_size, SEEK_SET) != m_size) {
            // The file can no longer be trusted to end where we think: the next save writes everything.
            close();
        } else {
            ::fdatasync(m_fd);
        }
        throw IoError(QStringLiteral("Cannot write \"%1\": %2").arg(m_path, systemError(error)));
    }
    m_size += bytes.size();
}

void StartNewJournal(const QString &path, const QString &previousPath, quint64 baseSeq, const QByteArray &tail)
{
    {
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
    const int fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}
