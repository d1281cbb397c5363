/*
 * Keeps the 15 values of one item in compact form and hashes item contents. Numbers live in plain
 * members, the four String fields in m_texts, and the content either as Latin-1 or UTF-16 bytes in
 * m_content or as a StoredContent left in the repository file. Each field has a bit in m_set that
 * tells whether it is null. get and set convert between a field index and a QVariant typed by
 * ItemFieldDefs. Content reads go to m_stored when it is present. ContentHash, ContentHashOfStored
 * and contentHash give the same value for the same characters, however those characters are held.
 */
#include "core/repository/ItemValues.h"

#include "core/repository/ItemTable.h"
#include "core/repository/StoredContent.h"

#include <QHashFunctions>

#include <algorithm>


namespace {
// Maps Caption, CopiedFrom, Group and ApplicationName to their m_texts slot, and every other field
// to -1. The default branch of set reaches only these four fields, so the slot it uses is never
// -1.
int textSlot(std::size_t field)
{
    switch (field) {
    case fCaption:
        return 0;
    case fCopiedFrom:
        return 1;
    case fGroup:
        return 2;
    case fApplicationName:
        return 3;
    default:
        return -1;
    }
}

// A content is kept as Latin-1 exactly when all its characters fit, so a text and an item of the same
// characters are always kept the same way and their bytes can be hashed as they are. The bytes are hashed
// in pieces of a fixed size, each seeded with the hash so far, so that a text can be hashed piece by piece
// through a small buffer instead of a whole Latin-1 copy.
constexpr qsizetype kHashPiece = 64 * 1024;

std::size_t hashBytes(const char *bytes, qsizetype count, bool wide)
{
    // The two encodings start from different seeds, so identical bytes hash differently as Latin-1
    // and as UTF-16.
    std::size_t h = wide ? 1 : 0;
    // The `at == 0` term makes an empty content still run one qHashBits over zero bytes, as
    // ContentHash does. Example: 150,000 bytes are hashed as pieces of 65,536, 65,536 and 18,928
    // bytes, each seeded with the hash so far.
    for (qsizetype at = 0; at < count || at == 0; at += kHashPiece)
        h = qHashBits(bytes + at, size_t(std::min(kHashPiece, count - at)), h);
    return h;
}

bool fitsLatin1(QStringView text)
{
    for (QChar c : text)
        if (c.unicode() > 0xff)
            return false;
    return true;
}
}

std::size_t ContentHash(QStringView text)
{
    // A text with a character above 0xFF is hashed as its UTF-16 units with seed 1, the same way
    // hashBytes treats a wide m_content.
    if (!fitsLatin1(text))
        return hashBytes(reinterpret_cast<const char *>(text.utf16()), text.size() * 2, true);
    // The same pieces as hashBytes, each made Latin-1 in turn.
    std::size_t h = 0;
    // A 64 KiB buffer on the stack replaces a full toLatin1 copy of a content that may be many
    // megabytes long.
    char piece[kHashPiece];
    for (qsizetype at = 0; at < text.size() || at == 0; at += kHashPiece) {
        const qsizetype n = std::min(kHashPiece, text.size() - at);
        for (qsizetype i = 0; i < n; ++i)
            piece[i] = char(text[at + i].unicode());
        h = qHashBits(piece, size_t(n), h);
    }
    return h;
}

std::size_t ContentHashOfStored(const char *bytes, qsizetype count, bool wide)
{
    // Wide stored bytes go through ContentHash, not hashBytes. Wide bytes whose characters all fit
    // Latin-1 then hash like the Latin-1 form that set would keep for the same text.
    if (wide)
        return ContentHash(QStringView(reinterpret_cast<const QChar *>(bytes), count / 2));
    return hashBytes(bytes, count, false);
}

std::size_t ItemValues::size() const
{
    return ItemFieldCount;
}

double ItemValues::number(std::size_t field) const
{
    // Both an out-of-range field and a null value read as 0.
    if (field >= ItemFieldCount || isNull(field))
        return 0;
    switch (ItemField(field)) {
    case fID:
        return m_id;
    case fLastUsed:
        return m_lastUsed;
    case fContentType:
        return m_contentType;
    case fProtected:
        return m_protected;
    case fFavorite:
        return m_favorite;
    case fTimesUsed:
        // Past 2^53 the double loses precision; get's LargeInt case reads m_timesUsed exactly.
        return double(m_timesUsed);
    case fReminderDate:
        return m_reminderDate;
    case fItemSize:
        return m_itemSize;
    case fWithReminder:
        return m_withReminder;
    case fEventType:
        return m_eventType;
    default:
        return 0;
    }
}

QVariant ItemValues::get(std::size_t field) const
{
    if (field >= ItemFieldCount || isNull(field))
        return {};
    // Numbers come from number(), typed as their field.
    switch (ItemFieldDefs()[field].type) {
    // Wide bytes are reinterpreted as QChars; the byte count is halved to give the unit count.
    case FieldType::WideMemo:
        if (m_stored) {
            const QByteArray bytes = m_stored->bytes();
            if (m_stored->wide)
                return QString(reinterpret_cast<const QChar *>(bytes.constData()), bytes.size() / 2);
            return QString::fromLatin1(bytes);
        }
        if (m_wideContent)
            return QString(reinterpret_cast<const QChar *>(m_content.constData()), m_content.size() / 2);
        return QString::fromLatin1(m_content);
    case FieldType::String:
        return m_texts[textSlot(field)];
    case FieldType::Boolean:
        return number(field) != 0;
    case FieldType::LargeInt:
        return m_timesUsed; // the only one; exact beyond what a double holds
    case FieldType::DateTime:
    case FieldType::Float:
        return number(field);
    case FieldType::AutoInc:
    case FieldType::Integer:
        break;
    }
    // AutoInc and Integer fields leave the switch here and truncate number() to int.
    return int(number(field));
}

void ItemValues::set(std::size_t field, const QVariant &value)
{
    if (field >= ItemFieldCount)
        return;
    // field is below 15, so the bit fits in the 16-bit m_set.
    const quint16 bit = quint16(1u << field);
    // Nulling a text or the content also frees its memory. A nulled number keeps its old member
    // value, but isNull makes it read as 0.
    if (!value.isValid()) {
        m_set &= quint16(~bit);
        if (const int slot = textSlot(field); slot >= 0)
            m_texts[slot] = QString();
        else if (field == fTheContent) {
            m_content = QByteArray();
            m_stored.reset();
        }
        return;
    }
    m_set |= bit;
    switch (ItemField(field)) {
    case fID:
        m_id = value.toInt();
        break;
    case fTheContent: {
        const QString text = value.toString();
        // Any stored content is dropped, so later reads use the new in-memory text.
        m_stored.reset();
        // "café" is kept as 4 bytes, while "€5" is kept as 4 bytes that hold 2 UTF-16 units.
        m_wideContent = !fitsLatin1(text);
        if (m_wideContent)
            m_content = QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        else
            m_content = text.toLatin1();
        break;
    }
    case fLastUsed:
        m_lastUsed = value.toDouble();
        break;
    case fContentType:
        m_contentType = value.toInt();
        break;
    case fProtected:
        m_protected = value.toBool();
        break;
    case fFavorite:
        m_favorite = value.toBool();
        break;
    case fTimesUsed:
        m_timesUsed = value.toLongLong();
        break;
    case fReminderDate:
        m_reminderDate = value.toDouble();
        break;
    case fItemSize:
        m_itemSize = value.toDouble();
        break;
    case fWithReminder:
        m_withReminder = value.toInt();
        break;
    case fEventType:
        m_eventType = value.toInt();
        break;
    default:
        m_texts[textSlot(field)] = value.toString();
        break;
    }
}

const QString &ItemValues::text(std::size_t field) const
{
    // A static empty string keeps the returned reference valid for fields that are not text.
    static const QString empty;
    const int slot = textSlot(field);
    return slot >= 0 ? m_texts[slot] : empty;
}

std::vector<QVariant> ItemValues::toVector() const
{
    std::vector<QVariant> values;
    values.reserve(ItemFieldCount);
    for (std::size_t f = 0; f < ItemFieldCount; ++f)
        values.push_back(get(f));
    return values;
}

bool ItemValues::contentIsWide() const
{
    return m_stored ? m_stored->wide : m_wideContent;
}

void ItemValues::setStoredContent(std::shared_ptr<const StoredContent> stored)
{
    // The field is marked non-null and the in-memory bytes are freed. From here on, contentIsWide
    // follows the stored content.
    m_set |= quint16(1u << fTheContent);
    m_content = QByteArray();
    m_wideContent = false;
    m_stored = std::move(stored);
}

QByteArray ItemValues::contentBytes() const
{
    return m_stored ? m_stored->bytes() : m_content;
}

bool ItemValues::contentEquals(QStringView text) const
{
    if (m_stored)
        return m_stored->equals(text);
    if (m_wideContent)
        return QStringView(reinterpret_cast<const QChar *>(m_content.constData()), m_content.size() / 2) == text;
    return QLatin1String(m_content) == text;
}

qsizetype ItemValues::contentSize() const
{
    if (m_stored)
        return m_stored->units;
    // The result is a count of characters, so a wide content's byte count is halved.
    return m_wideContent ? m_content.size() / 2 : m_content.size();
}

QString ItemValues::contentLeft(qsizetype count) const
{
    if (isNull(fTheContent))
        return QString();
    if (m_stored) {
        // count is passed on to the stored content, so a preview need not read the whole content.
        const QByteArray bytes = m_stored->bytes(count);
        if (m_stored->wide)
            return QString(reinterpret_cast<const QChar *>(bytes.constData()), bytes.size() / 2);
        return QString::fromLatin1(bytes);
    }
    if (m_wideContent)
        return contentWide().left(count).toString();
    return QLatin1StringView(m_content).left(count).toString();
}

std::size_t ItemValues::contentHash() const
{
    if (m_stored)
        return m_stored->hash;
    // set chooses the encoding with fitsLatin1, so this hash equals ContentHash of the same text.
    return hashBytes(m_content.constData(), m_content.size(), m_wideContent);
}

void ItemValues::setLatin1(std::size_t field, const char *latin1, qsizetype count)
{
    // Latin-1 bytes always fit the one-byte form, so they are kept as given, with no check.
    if (field == fTheContent) {
        m_set |= quint16(1u << field);
        m_stored.reset();
        m_content = QByteArray(latin1, count);
        m_wideContent = false;
    } else if (textSlot(field) >= 0) {
        m_set |= quint16(1u << field);
        m_texts[textSlot(field)] = QString::fromLatin1(latin1, count);
    } else {
        set(field, QString::fromLatin1(latin1, count));
    }
}
