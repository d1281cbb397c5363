/*
 * Holds the settings as an ordered vector of sections, each an ordered vector of entries, searched
 * linearly with a case-insensitive comparison. Reads go through find, which returns the first
 * matching entry; writes go through sectionFor, which reuses a section of the same name or appends
 * one. loadFromLines fills the structures that toLines writes back in the same order.
 */
#include "core/settings/SettingsStore.h"

namespace {
bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
}

const SettingsStore::Entry *SettingsStore::find(const QString &section, const QString &key) const
{
    for (const Section &s : m_sections) {
        if (!sameName(s.name, section))
            continue;
        // The first matching entry wins, so later copies of a repeated key are never read.
        for (const Entry &e : s.entries)
            if (sameName(e.key, key))
                return &e;
    }
    return nullptr;
}

SettingsStore::Section &SettingsStore::sectionFor(const QString &section)
{
    for (Section &s : m_sections)
        if (sameName(s.name, section))
            return s;
    // push_back may move every section, so a reference or pointer from an earlier call is stale
    // once a new section is added.
    m_sections.push_back(Section{section, {}});
    return m_sections.back();
}

bool SettingsStore::hasKey(const QString &section, const QString &key) const
{
    return find(section, key) != nullptr;
}

void SettingsStore::removeKey(const QString &section, const QString &key)
{
    for (Section &s : m_sections) {
        if (!sameName(s.name, section))
            continue;
        std::erase_if(s.entries, [&key](const Entry &e) { return sameName(e.key, key); });
    }
}

QString SettingsStore::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const Entry *e = find(section, key);
    return e ? e->value : defaultValue;
}

bool SettingsStore::parseInteger(const QString &text, int *value)
{
    bool ok = false;
    qlonglong parsed = 0;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        parsed = QStringView(text).mid(2).toLongLong(&ok, 16);
    else if (text.startsWith(QLatin1Char('$')))
        parsed = QStringView(text).mid(1).toLongLong(&ok, 16);
    else
        parsed = text.toLongLong(&ok, 10);
    // Hexadecimal may spell a negative 32-bit value (0xFFFFFFFF is -1); decimal must fit as it is.
    if (!ok || parsed > 0xFFFFFFFFLL || parsed < INT32_MIN)
        return false;
    // Past the first check, a value above 2147483647 is kept only when it was hexadecimal:
    // "0xFFFFFFFF" becomes -1 through the unsigned cast, while "4294967295" is refused.
    if (parsed > INT32_MAX && !(text.startsWith(QLatin1Char('$')) || text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)))
        return false;
    *value = static_cast<int>(static_cast<quint32>(parsed));
    return true;
}

int SettingsStore::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    const Entry *e = find(section, key);
    int value = 0;
    if (e && parseInteger(e->value, &value))
        return value;
    return defaultValue;
}

bool SettingsStore::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void SettingsStore::writeString(const QString &section, const QString &key, const QString &value)
{
    Section &s = sectionFor(section);
    for (Entry &e : s.entries) {
        // Only the first entry of a repeated key changes; later copies stay as they are and
        // toLines writes them back too.
        if (sameName(e.key, key)) {
            e.value = value;
            return;
        }
    }
    s.entries.push_back(Entry{key, value});
}

void SettingsStore::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void SettingsStore::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QStringList SettingsStore::toLines() const
{
    QStringList lines;
    for (const Section &s : m_sections) {
        lines << QLatin1Char('[') + s.name + QLatin1Char(']');
        for (const Entry &e : s.entries)
            lines << e.key + QLatin1Char('=') + e.value;
        // An empty store gives no lines at all.
        lines << QString();
    }
    return lines;
}

void SettingsStore::loadFromLines(const QStringList &lines)
{
    m_sections.clear();
    // current is taken anew from each sectionFor call, so growth of m_sections that moves sections
    // never leaves it pointing at the old storage.
    Section *current = nullptr;
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // A repeated section header continues the earlier section of that name instead of
            // starting a second one; "[ Email ]" names "Email".
            current = &sectionFor(line.mid(1, line.size() - 2).trimmed());
            continue;
        }
        if (!current)
            continue;
        // Splits at the first "=", so "a=b=c" gives key "a" and value "b=c".
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // A hand-edited file may repeat a key; the first one wins on reading, as a lookup finds it first.
        if (eq < 0)
            current->entries.push_back(Entry{line, QString()});
        else
            current->entries.push_back(Entry{line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
    }
}
