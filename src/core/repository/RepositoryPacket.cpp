#include "core/repository/RepositoryPacket.h"

#include "core/Errors.h"
#include "core/repository/StoredContent.h"

#include <QSet>
#include <QtEndian>

#include "core/files/Scrambler.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {
constexpr char kMagic[8] = {'H', 'R', 'D', 'L', 'Y', 'R', 'E', 'P'};
// Version 1 kept the record count before the records; version 2 keeps it in a trailer after them, so that
// the bytes before a record never change when records are appended or changed after it; version 3 adds
// the next ID to the trailer, so that IDs of deleted items are not given again after a restart; version 4
// adds the sequence number of the last journal change the file holds and a checksum of all its bytes, so
// that a damaged file is always recognised and the journal knows where it continues.
constexpr quint32 kFirstFormatVersion = 1;
constexpr quint32 kCountTrailerVersion = 2;
constexpr quint32 kNextIdVersion = 3;

qsizetype countSize(quint32 formatVersion)
{
    switch (formatVersion) {
    case kItemPacketVersion:
        return kItemPacketTrailerSize;
    case kNextIdVersion:
        return 8;
    default:
        return 4;
    }
}
constexpr quint32 kMaxFields = 256;
constexpr quint32 kMaxNameLength = 256;
constexpr quint8 kValuePresent = 0;
constexpr quint8 kValueNull = 1;
// Length fields of texts: the count of characters, with the top bit set for one byte per character.
constexpr quint32 kNarrowText = 0x80000000u;
constexpr quint32 kLengthMask = 0x7FFFFFFFu;

bool isText(FieldType type)
{
    return type == FieldType::String || type == FieldType::WideMemo;
}

// Bytes of a present value of a fixed-size type; texts add their length field and code units.
qsizetype fixedSize(FieldType type)
{
    switch (type) {
    case FieldType::AutoInc:
    case FieldType::Integer:
        return 4;
    case FieldType::LargeInt:
    case FieldType::DateTime:
    case FieldType::Float:
        return 8;
    case FieldType::Boolean:
        return 1;
    case FieldType::String:
    case FieldType::WideMemo:
        return 4;
    }
    return 0;
}

// Values read straight from the variant when it holds the field's own type (the table stores them so);
// the general conversions are only a fallback. This keeps the save path free of copies and lookups.
// The type is taken from the variant's inline data: QVariant's own type queries are calls into the
// library, which at millions of values per save cost more than the copying.
template <typename T> bool holds(const QVariant &v)
{
    return v.data_ptr().type() == QMetaType::fromType<T>();
}

template <typename T> T valueAs(const QVariant &v)
{
    if (holds<T>(v))
        return *static_cast<const T *>(v.constData());
    return v.value<T>();
}

bool isNullValue(const QVariant &v)
{
    return v.data_ptr().type().iface() == nullptr;
}

qsizetype textLength(const QVariant &v)
{
    if (holds<QString>(v))
        return static_cast<const QString *>(v.constData())->size();
    return v.toString().size();
}

// Writes into a buffer sized beforehand; no bounds checks, the size pass guarantees room.
class Writer
{
public:
    explicit Writer(char *p) : m_p(p) {}
    char *position() const { return m_p; }
    void skip(qsizetype n) { m_p += n; }
    void bytes(const void *data, size_t n)
    {
        std::memcpy(m_p, data, n);
        m_p += n;
    }
    template <typename T> void number(T v)
    {
        qToLittleEndian(v, m_p);
        m_p += sizeof(T);
    }
    // A text whose characters all lie below 256 takes one byte per character, marked in its length
    // field; any other takes UTF-16. The narrow copy is written first and kept when it turns out whole.
    void text(const QString &s)
    {
        const qsizetype n = s.size();
        Q_ASSERT(n <= qsizetype(kLengthMask));
        const ushort *u = s.utf16();
        char *narrow = m_p + 4;
        ushort seen = 0;
        for (qsizetype i = 0; i < n; ++i) {
            seen |= u[i];
            narrow[i] = char(u[i]);
        }
        if (seen <= 0xFF) {
            number(quint32(n) | kNarrowText);
            m_p += n;
        } else {
            number(quint32(n));
            units(s);
        }
    }
    void units(QStringView s)
    {
        if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
            bytes(s.constData(), size_t(s.size()) * 2);
        } else {
            for (QChar c : s)
                number(quint16(c.unicode()));
        }
    }

private:
    char *m_p;
};

qsizetype headerSize(const std::vector<FieldDef> &fields)
{
    qsizetype size = sizeof(kMagic) + 4 + 4;
    for (const FieldDef &f : fields)
        size += 2 + f.name.size() * 2 + 1 + 4;
    return size;
}

qsizetype valueSize(FieldType type, const QVariant &v)
{
    if (isNullValue(v))
        return 1;
    qsizetype size = 1 + fixedSize(type);
    if (isText(type))
        size += textLength(v) * 2;
    return size;
}

void writeHeader(Writer &w, const std::vector<FieldDef> &fields, quint32 formatVersion)
{
    w.bytes(kMagic, sizeof(kMagic));
    w.number(formatVersion);
    w.number(quint32(fields.size()));
    for (const FieldDef &f : fields) {
        w.number(quint16(f.name.size()));
        w.units(f.name);
        w.number(quint8(f.type));
        w.number(quint32(f.size));
    }
}

void writeValue(Writer &w, FieldType type, const QVariant &v)
{
    if (isNullValue(v)) {
        w.number(kValueNull);
        return;
    }
    w.number(kValuePresent);
    switch (type) {
    case FieldType::AutoInc:
    case FieldType::Integer:
        w.number(qint32(valueAs<int>(v)));
        break;
    case FieldType::LargeInt:
        w.number(qint64(valueAs<qint64>(v)));
        break;
    case FieldType::DateTime:
    case FieldType::Float:
        w.number(valueAs<double>(v));
        break;
    case FieldType::Boolean:
        w.number(quint8(valueAs<bool>(v) ? 1 : 0));
        break;
    case FieldType::String:
    case FieldType::WideMemo:
        if (holds<QString>(v))
            w.text(*static_cast<const QString *>(v.constData()));
        else
            w.text(v.toString());
        break;
    }
}

// Sizes and writes of a record's values straight from ItemValues: a text field is taken as kept, never
// through a QVariant, so that a content of many megabytes is not copied to UTF-16 once to size it and
// once more to write it.
qsizetype keptValueSize(const ItemValues &values, std::size_t field, FieldType type)
{
    if (values.isNull(field))
        return 1;
    if (field == fTheContent && values.contentOnDisk())
        return 1 + fixedSize(type) + values.storedContent()->byteSize();
    if (field == fTheContent)
        return 1 + fixedSize(type)
               + (values.contentIsWide() ? values.contentWide().size() : values.contentLatin1().size()) * 2;
    if (isText(type))
        return 1 + fixedSize(type) + values.text(field).size() * 2;
    return valueSize(type, values.get(field));
}

void writeKeptValue(Writer &w, const ItemValues &values, std::size_t field, FieldType type)
{
    if (values.isNull(field)) {
        w.number(kValueNull);
        return;
    }
    if (field == fTheContent && values.contentOnDisk()) {
        // Copied from the file it stays in, straight into place: its bytes are the stored form already. A
        // content that cannot be read fails the write rather than be written empty.
        const StoredContent &stored = *values.storedContent();
        w.number(kValuePresent);
        w.number(stored.wide ? stored.units : stored.units | kNarrowText);
        QString error;
        if (!stored.file->read(stored.offset, stored.byteSize(), stored.state, w.position(), &error))
            throw IoError(QStringLiteral("An item's content cannot be read from \"%1\": %2").arg(stored.file->path(), error));
        w.skip(stored.byteSize());
        return;
    }
    if (field == fTheContent && !values.contentIsWide()) {
        // Kept as Latin-1 exactly when every character fits: the stored narrow form, byte for byte.
        const QLatin1StringView latin1 = values.contentLatin1();
        w.number(kValuePresent);
        w.number(quint32(latin1.size()) | kNarrowText);
        w.bytes(latin1.data(), size_t(latin1.size()));
        return;
    }
    if (field == fTheContent) {
        const QStringView wide = values.contentWide();
        w.number(kValuePresent);
        w.number(quint32(wide.size()));
        w.units(wide);
        return;
    }
    if (isText(type)) {
        w.number(kValuePresent);
        w.text(values.text(field));
        return;
    }
    writeValue(w, type, values.get(field));
}

class Reader
{
public:
    explicit Reader(const QByteArray &bytes)
        : m_begin(reinterpret_cast<const uchar *>(bytes.constData())), m_p(m_begin), m_end(m_p + bytes.size())
    {
    }
    qsizetype remaining() const { return m_end - m_p; }
    qsizetype offset() const { return m_p - m_begin; }
    void dropTail(qsizetype n)
    {
        need(n);
        m_end -= n;
    }
    void skip(qsizetype n)
    {
        need(n);
        m_p += n;
    }
    void need(qsizetype n) const
    {
        if (n < 0 || remaining() < n)
            throw PacketFormatError("the file ends too early");
    }
    template <typename T> T number()
    {
        need(sizeof(T));
        const T v = qFromLittleEndian<T>(m_p);
        m_p += sizeof(T);
        return v;
    }
    // count bytes, consumed; the pointer stays valid as long as the packet's bytes.
    const char *take(qsizetype count)
    {
        need(count);
        const char *p = reinterpret_cast<const char *>(m_p);
        m_p += count;
        return p;
    }
    QString latin1(qsizetype count)
    {
        need(count);
        const QString s = QString::fromLatin1(reinterpret_cast<const char *>(m_p), count);
        m_p += count;
        return s;
    }
    QString units(qsizetype count)
    {
        need(count * 2);
        QString s(count, Qt::Uninitialized);
        if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
            std::memcpy(s.data(), m_p, size_t(count) * 2);
        } else {
            for (qsizetype i = 0; i < count; ++i)
                s[i] = QChar(qFromLittleEndian<quint16>(m_p + 2 * i));
        }
        m_p += count * 2;
        return s;
    }

private:
    const uchar *m_begin;
    const uchar *m_p;
    const uchar *m_end;
};

// Contents that stay in the file being decoded: where each lies, in file order. Their scrambler states
// are found in one pass over the plain bytes once every offset is known.
struct ContentsOnDisk
{
    std::shared_ptr<const ContentFile> file;
    std::vector<qsizetype> offsets;
    std::vector<std::shared_ptr<StoredContent>> contents;

    void add(ItemValues &values, const char *bytes, qsizetype offset, quint32 units, bool wide)
    {
        auto stored = std::make_shared<StoredContent>();
        stored->file = file;
        stored->offset = offset;
        stored->units = units;
        stored->wide = wide;
        stored->hash = ContentHashOfStored(bytes, stored->byteSize(), wide);
        offsets.push_back(offset);
        contents.push_back(stored);
        values.setStoredContent(std::move(stored));
    }
    void findStates(const QByteArray &plain)
    {
        if (offsets.empty())
            return;
        std::vector<quint16> states(offsets.size());
        const ScramblerKey key = DataFileKey();
        ScramblerStatesAt(reinterpret_cast<const uint8_t *>(plain.constData()), plain.size(), key.start, key, offsets.data(),
                          offsets.size(), states.data());
        for (size_t i = 0; i < contents.size(); ++i)
            contents[i]->state = states[i];
    }
};

QVariant readValue(Reader &r, FieldType type)
{
    const quint8 flag = r.number<quint8>();
    if (flag == kValueNull)
        return QVariant();
    if (flag != kValuePresent)
        throw PacketFormatError("a value has an unknown null flag");
    switch (type) {
    case FieldType::AutoInc:
    case FieldType::Integer:
        return int(r.number<qint32>());
    case FieldType::LargeInt:
        return qint64(r.number<qint64>());
    case FieldType::DateTime:
    case FieldType::Float:
        return r.number<double>();
    case FieldType::Boolean: {
        const quint8 b = r.number<quint8>();
        if (b > 1)
            throw PacketFormatError("a boolean value is neither 0 nor 1");
        return b == 1;
    }
    case FieldType::String:
    case FieldType::WideMemo:
    {
        const quint32 length = r.number<quint32>();
        return (length & kNarrowText) ? r.latin1(length & kLengthMask) : r.units(length);
    }
    }
    return QVariant();
}

// Reads one value into a record's field: narrow texts go in as they are stored, and a long content stays
// on disk when the bytes come from a file.
void readValueInto(Reader &r, FieldType type, ItemValues &values, size_t field, ContentsOnDisk *onDisk = nullptr)
{
    if (type == FieldType::String || type == FieldType::WideMemo) {
        const quint8 flag = r.number<quint8>();
        if (flag == kValueNull)
            return;
        if (flag != kValuePresent)
            throw PacketFormatError("a value has an unknown null flag");
        const quint32 length = r.number<quint32>();
        const qsizetype units = length & kLengthMask;
        const qsizetype bytes = (length & kNarrowText) ? units : units * 2;
        if (onDisk && field == fTheContent && bytes >= kContentKeptOnDiskFrom && r.remaining() >= bytes) {
            const qsizetype offset = r.offset();
            onDisk->add(values, r.take(bytes), offset, quint32(units), !(length & kNarrowText));
            return;
        }
        if (length & kNarrowText) {
            const qsizetype count = length & kLengthMask;
            values.setLatin1(field, r.take(count), count);
        } else {
            values.set(field, r.units(length));
        }
        return;
    }
    values.set(field, readValue(r, type));
}

FieldDef readField(Reader &r)
{
    const quint16 nameLength = r.number<quint16>();
    if (nameLength == 0 || nameLength > kMaxNameLength)
        throw PacketFormatError("a field name has an impossible length");
    FieldDef def;
    def.name = r.units(nameLength);
    const quint8 type = r.number<quint8>();
    if (type < quint8(FieldType::AutoInc) || type > quint8(FieldType::Float))
        throw PacketFormatError("a field has an unknown type");
    def.type = FieldType(type);
    const quint32 size = r.number<quint32>();
    if (size > 0x7FFFFFFF)
        throw PacketFormatError("a field has an impossible size");
    def.size = int(size);
    return def;
}
} // namespace

bool StoredPacket::matchesCurrentStructure() const
{
    const auto &current = ItemFieldDefs();
    if (fields.size() != current.size())
        return false;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (mapping[i] < 0)
            return false;
        const FieldDef &now = current[size_t(mapping[i])];
        if (now.type != fields[i].type || now.size != fields[i].size)
            return false;
    }
    return true;
}

QByteArray EncodeItemPacket(const ItemTable &table, quint64 journalSeq)
{
    QByteArray out;
    EncodeItemPacket(table, out, journalSeq);
    return out;
}

quint32 ItemPacketChecksum(quint32 crc, const char *data, qsizetype size)
{
    // zlib takes at most 4 GB per call.
    uLong c = crc;
    while (size > 0) {
        const uInt n = uInt(std::min<qsizetype>(size, qsizetype(1) << 30));
        c = crc32(c, reinterpret_cast<const Bytef *>(data), n);
        data += n;
        size -= n;
    }
    return quint32(c);
}

void EncodeItemPacket(const ItemTable &table, QByteArray &buffer, quint64 journalSeq)
{
    const int count = table.storedCount();
    // One pass to size the buffer for the widest form of every text, one to fill it; the buffer is then
    // cut to what was written. The file is written from this single allocation.
    qsizetype size = headerSize(ItemFieldDefs()) + kItemPacketTrailerSize;
    for (int row = 0; row < count; ++row)
        size += MaxEncodedRecordSize(table.storedRecord(row));
    buffer.resize(size);
    Writer w(buffer.data());
    writeHeader(w, ItemFieldDefs(), kItemPacketVersion);
    char *p = w.position();
    for (int row = 0; row < count; ++row)
        p = EncodeItemRecord(table.storedRecord(row), p);
    const quint32 crc = ItemPacketChecksum(0, buffer.constData(), p - buffer.constData());
    EncodeItemPacketTrailer(quint32(count), quint32(table.nextId()), journalSeq, crc, p);
    buffer.resize(p + kItemPacketTrailerSize - buffer.constData());
}

QByteArray EncodeItemPacketHeader()
{
    QByteArray out(headerSize(ItemFieldDefs()), Qt::Uninitialized);
    Writer w(out.data());
    writeHeader(w, ItemFieldDefs(), kItemPacketVersion);
    Q_ASSERT(w.position() == out.constData() + out.size());
    return out;
}

qsizetype MaxEncodedRecordSize(const ItemRecord &record)
{
    const auto &fields = ItemFieldDefs();
    qsizetype size = 0;
    for (int f = 0; f < ItemFieldCount; ++f)
        size += keptValueSize(record.values, size_t(f), fields[size_t(f)].type);
    return size;
}

char *EncodeItemRecord(const ItemRecord &record, char *out)
{
    const auto &fields = ItemFieldDefs();
    Writer w(out);
    for (int f = 0; f < ItemFieldCount; ++f)
        writeKeptValue(w, record.values, size_t(f), fields[size_t(f)].type);
    return w.position();
}

void EncodeItemPacketTrailer(quint32 recordCount, quint32 nextId, quint64 journalSeq, quint32 crcBefore, char *out)
{
    qToLittleEndian(journalSeq, out);
    qToLittleEndian(nextId, out + 8);
    qToLittleEndian(recordCount, out + 12);
    // The checksum covers every byte before it, the rest of the trailer included.
    qToLittleEndian(ItemPacketChecksum(crcBefore, out, 16), out + 16);
}

QByteArray EncodeItemPacket(const std::vector<FieldDef> &fields, const std::vector<std::vector<QVariant>> &records,
                            quint32 formatVersion, quint32 nextId, quint64 journalSeq)
{
    qsizetype size = headerSize(fields) + countSize(formatVersion);
    for (const auto &rec : records)
        for (size_t f = 0; f < fields.size(); ++f)
            size += valueSize(fields[f].type, f < rec.size() ? rec[f] : QVariant());
    QByteArray out(size, Qt::Uninitialized);
    Writer w(out.data());
    writeHeader(w, fields, formatVersion);
    if (formatVersion == kFirstFormatVersion)
        w.number(quint32(records.size()));
    for (const auto &rec : records)
        for (size_t f = 0; f < fields.size(); ++f)
            writeValue(w, fields[f].type, f < rec.size() ? rec[f] : QVariant());
    if (formatVersion == kItemPacketVersion) {
        const qsizetype body = w.position() - out.constData();
        EncodeItemPacketTrailer(quint32(records.size()), nextId, journalSeq, ItemPacketChecksum(0, out.constData(), body),
                                w.position());
        out.resize(body + kItemPacketTrailerSize);
        return out;
    }
    if (formatVersion == kNextIdVersion)
        w.number(nextId);
    if (formatVersion != kFirstFormatVersion)
        w.number(quint32(records.size()));
    out.resize(w.position() - out.constData());
    return out;
}

StoredPacket DecodeItemPacket(const QByteArray &bytes, const std::shared_ptr<const ContentFile> &contentFile)
{
    Reader r(bytes);
    r.need(sizeof(kMagic));
    if (std::memcmp(bytes.constData(), kMagic, sizeof(kMagic)) != 0)
        throw PacketFormatError("it is not a Hoardly repository file");
    r.skip(sizeof(kMagic));
    const quint32 version = r.number<quint32>();
    if (version != kFirstFormatVersion && version != kCountTrailerVersion && version != kNextIdVersion
        && version != kItemPacketVersion)
        throw PacketFormatError("it was written in an unknown format version");

    StoredPacket packet;
    packet.formatVersion = version;
    const quint32 fieldCount = r.number<quint32>();
    if (fieldCount == 0 || fieldCount > kMaxFields)
        throw PacketFormatError("it has an impossible number of fields");
    QSet<QString> names;
    for (quint32 i = 0; i < fieldCount; ++i) {
        FieldDef def = readField(r);
        const QString folded = def.name.toCaseFolded();
        if (names.contains(folded))
            throw PacketFormatError("a field name appears twice");
        names.insert(folded);
        packet.mapping.push_back(ItemFieldIndex(def.name));
        packet.fields.push_back(std::move(def));
    }

    quint32 recordCount = 0;
    if (version == kFirstFormatVersion) {
        recordCount = r.number<quint32>();
    } else {
        const qsizetype trailer = countSize(version);
        r.need(trailer);
        const char *end = bytes.constData() + bytes.size();
        if (version == kItemPacketVersion) {
            const char *t = end - trailer;
            if (ItemPacketChecksum(0, bytes.constData(), bytes.size() - 4) != qFromLittleEndian<quint32>(t + 16))
                throw PacketFormatError("its checksum does not match its content");
            packet.journalSeq = qFromLittleEndian<quint64>(t);
            recordCount = qFromLittleEndian<quint32>(t + 12);
            const quint32 nextId = qFromLittleEndian<quint32>(t + 8);
            if (nextId > quint32(INT32_MAX))
                throw PacketFormatError("it holds an impossible next ID");
            packet.nextId = int(nextId);
        } else {
            recordCount = qFromLittleEndian<quint32>(end - 4);
            if (version == kNextIdVersion) {
                const quint32 nextId = qFromLittleEndian<quint32>(end - trailer);
                if (nextId > quint32(INT32_MAX))
                    throw PacketFormatError("it holds an impossible next ID");
                packet.nextId = int(nextId);
            }
        }
        r.dropTail(trailer);
    }
    // Every value takes at least its null flag, so the count cannot exceed what the bytes can hold.
    if (qint64(recordCount) * fieldCount > r.remaining())
        throw PacketFormatError("it announces more records than it holds");
    packet.records.resize(recordCount);
    ContentsOnDisk onDisk{contentFile, {}, {}};
    for (ItemRecord &rec : packet.records) {
        for (quint32 f = 0; f < fieldCount; ++f) {
            if (packet.mapping[f] >= 0)
                readValueInto(r, packet.fields[f].type, rec.values, size_t(packet.mapping[f]), contentFile ? &onDisk : nullptr);
            else
                readValue(r, packet.fields[f].type);
        }
    }
    if (r.remaining() != 0)
        throw PacketFormatError("it holds bytes after its last record");
    onDisk.findStates(bytes);
    return packet;
}

EncodedAroundContent EncodeItemRecordAroundContent(const ItemRecord &record)
{
    const ItemValues &values = record.values;
    Q_ASSERT(!values.contentOnDisk() && !values.isNull(fTheContent));
    constexpr ItemFieldSet kBefore = FieldBit(fID) | FieldBit(fCaption);
    constexpr ItemFieldSet kAfter = AllItemFields & ~(kBefore | FieldBit(fTheContent));
    EncodedAroundContent out;
    out.before = QByteArray(MaxEncodedFieldsSize(record, kBefore) + 5, Qt::Uninitialized);
    Writer w(EncodeItemFields(record, kBefore, out.before.data()));
    w.number(kValuePresent);
    if (values.contentIsWide()) {
        w.number(quint32(values.contentWide().size()));
        out.content = reinterpret_cast<const char *>(values.contentWide().utf16());
        out.contentBytes = values.contentWide().size() * 2;
    } else {
        w.number(quint32(values.contentLatin1().size()) | kNarrowText);
        out.content = values.contentLatin1().data();
        out.contentBytes = values.contentLatin1().size();
    }
    out.before.resize(w.position() - out.before.constData());
    out.after = QByteArray(MaxEncodedFieldsSize(record, kAfter), Qt::Uninitialized);
    out.after.resize(EncodeItemFields(record, kAfter, out.after.data()) - out.after.constData());
    return out;
}

qsizetype MaxEncodedFieldsSize(const ItemRecord &record, ItemFieldSet fields)
{
    const auto &defs = ItemFieldDefs();
    qsizetype size = 0;
    for (int f = 0; f < ItemFieldCount; ++f)
        if (fields & FieldBit(ItemField(f)))
            size += keptValueSize(record.values, size_t(f), defs[size_t(f)].type);
    return size;
}

char *EncodeItemFields(const ItemRecord &record, ItemFieldSet fields, char *out)
{
    const auto &defs = ItemFieldDefs();
    Writer w(out);
    for (int f = 0; f < ItemFieldCount; ++f)
        if (fields & FieldBit(ItemField(f)))
            writeKeptValue(w, record.values, size_t(f), defs[size_t(f)].type);
    return w.position();
}

void DecodeItemFields(const char *data, qsizetype size, ItemFieldSet fields, ItemValues &values, qsizetype *used)
{
    const QByteArray bytes = QByteArray::fromRawData(data, size);
    Reader r(bytes);
    const auto &defs = ItemFieldDefs();
    for (int f = 0; f < ItemFieldCount; ++f)
        if (fields & FieldBit(ItemField(f)))
            readValueInto(r, defs[size_t(f)].type, values, size_t(f));
    *used = size - r.remaining();
}

ItemRecord DecodeItemRecord(const char *data, qsizetype size, qsizetype *used)
{
    const QByteArray bytes = QByteArray::fromRawData(data, size);
    Reader r(bytes);
    ItemRecord rec;
    const auto &fields = ItemFieldDefs();
    for (int f = 0; f < ItemFieldCount; ++f)
        readValueInto(r, fields[size_t(f)].type, rec.values, size_t(f));
    *used = size - r.remaining();
    return rec;
}
