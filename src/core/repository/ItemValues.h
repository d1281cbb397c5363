#pragma once
#include <QByteArray>
#include <QLatin1StringView>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <cstddef>
#include <memory>
#include <vector>

struct StoredContent;

// The 15 values of one item, each typed as its field and null until set. A table of 100,000 items keeps
// this in memory for every item, so it is compact: plain numbers instead of 15 QVariants, and a content
// whose characters all fit in Latin-1 (most copied text) kept at one byte per character. A content loaded
// from the repository file may stay there (StoredContent.h) until it is read: every read of it below
// (get, contentEquals, contentLeft, contentBytes) loads what it needs on demand.
//
// Read and written by field index like an array of QVariants: a value read is a QVariant of the field's
// type (texts QString, date-times day-count double, ID/ContentType/WithReminder/EventType int, TimesUsed
// qint64, ItemSize double, Protected/Favorite bool), a value written is converted to that type, and an
// invalid QVariant makes the value null.
class ItemValues
{
public:
    // A writable value: assign a QVariant, or read it like one.
    class Ref
    {
    public:
        Ref(ItemValues &values, std::size_t field) : m_values(values), m_field(field) {}
        Ref &operator=(const QVariant &value)
        {
            m_values.set(m_field, value);
            return *this;
        }
        Ref &operator=(const Ref &other) { return *this = QVariant(other); }
        operator QVariant() const { return m_values.get(m_field); }
        bool isValid() const { return !m_values.isNull(m_field); }
        QString toString() const { return m_values.get(m_field).toString(); }
        int toInt() const { return m_values.get(m_field).toInt(); }
        qint64 toLongLong() const { return m_values.get(m_field).toLongLong(); }
        double toDouble() const { return m_values.get(m_field).toDouble(); }
        bool toBool() const { return m_values.get(m_field).toBool(); }

    private:
        ItemValues &m_values;
        std::size_t m_field;
    };

    QVariant operator[](std::size_t field) const { return get(field); }
    Ref operator[](std::size_t field) { return Ref(*this, field); }

    QVariant get(std::size_t field) const;
    void set(std::size_t field, const QVariant &value);
    bool isNull(std::size_t field) const { return (m_set & (1u << field)) == 0; }
    // A number field (ID, the date-times, ContentType, Protected, Favorite, TimesUsed, ItemSize,
    // WithReminder, EventType) without a detour through QVariant: loops over every item read this. 0 for a
    // null value and for the text fields.
    double number(std::size_t field) const;
    // A text field (Caption, CopiedFrom, Group, ApplicationName) as kept, without a copy; empty for a null
    // value and for the other fields.
    const QString &text(std::size_t field) const;
    // Sets a text field from count Latin-1 characters, without a detour through QString.
    void setLatin1(std::size_t field, const char *latin1, qsizetype count);
    std::size_t size() const;
    std::vector<QVariant> toVector() const;

    // The content without a copy into a QVariant: equality with a text, and a hash that equals
    // ContentHash() of the same text.
    bool contentEquals(QStringView text) const;
    bool contentIsWide() const;
    // The content left in the repository file, or null when it is in memory (or null).
    const std::shared_ptr<const StoredContent> &storedContent() const { return m_stored; }
    bool contentOnDisk() const { return bool(m_stored); }
    // Makes the content the one stored there.
    void setStoredContent(std::shared_ptr<const StoredContent> stored);
    // The content's bytes as kept, read from the repository file when it is there: Latin-1, or UTF-16 LE
    // code units when contentIsWide().
    QByteArray contentBytes() const;
    // The content in memory, without a copy: Latin-1 bytes, or UTF-16 code units when contentIsWide().
    // Null for a null content and for a content on disk (use contentBytes()).
    QLatin1StringView contentLatin1() const
    {
        return m_wideContent || m_stored ? QLatin1StringView() : QLatin1StringView(m_content);
    }
    QStringView contentWide() const
    {
        return m_wideContent ? QStringView(reinterpret_cast<const QChar *>(m_content.constData()), m_content.size() / 2)
                             : QStringView();
    }
    std::size_t contentHash() const;
    // The content's length in characters, and its first count characters (all of it when shorter): a
    // preview of a content of many megabytes copies only what it shows.
    qsizetype contentSize() const;
    QString contentLeft(qsizetype count) const;

private:
    QString m_texts[4]; // Caption, CopiedFrom, Group, ApplicationName
    QByteArray m_content; // Latin-1 bytes, or UTF-16 code units when m_wideContent
    std::shared_ptr<const StoredContent> m_stored; // the content on disk instead of m_content
    double m_lastUsed = 0;
    double m_reminderDate = 0;
    double m_itemSize = 0;
    qint64 m_timesUsed = 0;
    int m_id = 0;
    int m_contentType = 0;
    int m_withReminder = 0;
    int m_eventType = 0;
    quint16 m_set = 0; // one bit per field: the value is not null
    bool m_protected = false;
    bool m_favorite = false;
    bool m_wideContent = false;
};

// The hash of a content as ItemValues::contentHash gives it for the same characters.
std::size_t ContentHash(QStringView text);
// The same of a content's bytes as stored: Latin-1, or UTF-16 LE code units when wide.
std::size_t ContentHashOfStored(const char *bytes, qsizetype count, bool wide);
