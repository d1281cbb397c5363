#pragma once
#include <QString>
#include <QStringList>
#include <vector>

// Sectioned key/value store of the user's settings. Sections and keys keep their order and compare
// without regard to letter case; a new section or key is appended, an existing key is replaced in place.
// Values are strings; the typed reads convert and fall back to the caller's default.
class SettingsStore
{
public:
    QString readString(const QString &section, const QString &key, const QString &defaultValue) const;
    // Decimal, or hexadecimal after "0x"/"0X"/"$"; anything else gives the default.
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    // Read as an integer (default 1 or 0), true when non-zero.
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);

    bool hasKey(const QString &section, const QString &key) const;
    // Every entry of that key goes; the section stays, also when it is left empty.
    void removeKey(const QString &section, const QString &key);
    void clear() { m_sections.clear(); }
    bool isEmpty() const { return m_sections.empty(); }

    // Text form: "[Section]", "key=value" lines, one empty line after each section.
    QStringList toLines() const;
    // Replaces the whole content from text lines (trimmed; ";" comments and lines before the first
    // section are dropped; a line without "=" is a key without value).
    void loadFromLines(const QStringList &lines);

    static bool parseInteger(const QString &text, int *value);

private:
    struct Entry
    {
        QString key;
        QString value;
    };
    struct Section
    {
        QString name;
        std::vector<Entry> entries;
    };
    const Entry *find(const QString &section, const QString &key) const;
    Section &sectionFor(const QString &section);

    std::vector<Section> m_sections;
};
