#include "core/repository/ItemValues.h"

#include "core/repository/ItemTable.h"


namespace {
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

// FNV-1a over UTF-16 code units, so that both ways of keeping a content give the same hash.
template <typename Unit> std::size_t hashUnits(const Unit *units, qsizetype count)
{
    std::size_t h = 14695981039346656037ull;
    for (qsizetype i = 0; i < count; ++i) {
        h ^= std::size_t(char16_t(units[i]));
        h *= 1099511628211ull;
    }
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
    return hashUnits(text.utf16(), text.size());
}

std::size_t ItemValues::size() const
{
    return ItemFieldCount;
}

QVariant ItemValues::get(std::size_t field) const
{
    if (field >= ItemFieldCount || isNull(field))
        return {};
    switch (ItemField(field)) {
    case fID:
        return m_id;
    case fTheContent:
        if (m_wideContent)
            return QString(reinterpret_cast<const QChar *>(m_content.constData()), m_content.size() / 2);
        return QString::fromLatin1(m_content);
    case fLastUsed:
        return m_lastUsed;
    case fContentType:
        return m_contentType;
    case fProtected:
        return m_protected;
    case fFavorite:
        return m_favorite;
    case fTimesUsed:
        return m_timesUsed;
    case fReminderDate:
        return m_reminderDate;
    case fItemSize:
        return m_itemSize;
    case fWithReminder:
        return m_withReminder;
    case fEventType:
        return m_eventType;
    default:
        return m_texts[textSlot(field)];
    }
}

void ItemValues::set(std::size_t field, const QVariant &value)
{
    if (field >= ItemFieldCount)
        return;
    const quint16 bit = quint16(1u << field);
    if (!value.isValid()) {
        m_set &= quint16(~bit);
        if (const int slot = textSlot(field); slot >= 0)
            m_texts[slot] = QString();
        else if (field == fTheContent)
            m_content = QByteArray();
        return;
    }
    m_set |= bit;
    switch (ItemField(field)) {
    case fID:
        m_id = value.toInt();
        break;
    case fTheContent: {
        const QString text = value.toString();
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

std::vector<QVariant> ItemValues::toVector() const
{
    std::vector<QVariant> values;
    values.reserve(ItemFieldCount);
    for (std::size_t f = 0; f < ItemFieldCount; ++f)
        values.push_back(get(f));
    return values;
}

bool ItemValues::contentEquals(QStringView text) const
{
    if (m_wideContent)
        return QStringView(reinterpret_cast<const QChar *>(m_content.constData()), m_content.size() / 2) == text;
    return QLatin1String(m_content) == text;
}

std::size_t ItemValues::contentHash() const
{
    if (m_wideContent)
        return hashUnits(reinterpret_cast<const char16_t *>(m_content.constData()), m_content.size() / 2);
    return hashUnits(reinterpret_cast<const unsigned char *>(m_content.constData()), m_content.size());
}
