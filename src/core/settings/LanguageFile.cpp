/*
 * Parses an INI-style language file into a table of translations and answers lookups from it. Only
 * key=value lines inside a [Strings] section are kept, under case-folded keys, with the first
 * definition of a key winning. lookup falls back to the text itself, and either result is cut to
 * MaxResultLength.
 */
#include "core/settings/LanguageFile.h"

#include "core/Errors.h"
#include "core/files/AtomicFile.h"
#include "core/settings/SettingsFile.h"

#include <QFile>

namespace {
QString withoutEnclosingQuotes(const QString &value)
{
    // Quotes are removed only when the same quote character closes the value: "'a'" gives a, "'a"
    // stays as it is, and a value of two quote marks gives an empty string.
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}
}

LanguageFile LanguageFile::read(const QString &path)
{
    // The name comes from the settings: only a regular file is read (a FIFO would never answer).
    try {
        // Any read error gives an empty table, so every lookup returns its own text.
        return fromBytes(ReadWholeFile(path));
    } catch (const IoError &) {
        return LanguageFile();
    }
}

LanguageFile LanguageFile::fromBytes(const QByteArray &bytes)
{
    LanguageFile result;
    bool inStrings = false;
    for (const QString &raw : DecodeTextLines(bytes)) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // Any other section header ends the strings, so keys under it are ignored.
            inStrings = line.mid(1, line.size() - 2).trimmed().compare(QLatin1String("Strings"), Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // A negative eq means the line has no '=', and zero means it has an empty key.
        if (!inStrings || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed().toCaseFolded();
        if (!key.isEmpty() && !result.m_strings.contains(key))
            result.m_strings.insert(key, withoutEnclosingQuotes(line.mid(eq + 1).trimmed()));
    }
    return result;
}

QString LanguageFile::lookup(const QString &text) const
{
    const auto it = m_strings.constFind(text.toCaseFolded());
    const QString &result = it == m_strings.cend() ? text : it.value();
    // The length cap applies to the untranslated text as well.
    return result.size() > MaxResultLength ? result.left(MaxResultLength) : result;
}
