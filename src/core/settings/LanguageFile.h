#pragma once
#include <QHash>
#include <QString>

// A language file ("<language>.clf" in the settings folder): an INI-style text whose section "Strings"
// maps English texts to their translations, one "English=Translation" line each. UTF-16 LE with the
// FF FE mark; without a mark UTF-8 when the bytes are valid UTF-8, else Latin-1. Keys match without
// regard to letter case; blanks around keys and values are dropped, and one pair of enclosing single or
// double quotes is taken off a value. The first of repeated keys wins; other sections and lines without
// "=" are ignored.
class LanguageFile
{
public:
    // The longest text a lookup returns.
    static constexpr qsizetype MaxResultLength = 2047;

    // Reads the file; a missing or unreadable file gives an empty one (every lookup returns the text).
    static LanguageFile read(const QString &path);
    // Parses the file's bytes.
    static LanguageFile fromBytes(const QByteArray &bytes);

    // The translation of text, or text itself when the file has none; both cut to MaxResultLength.
    QString lookup(const QString &text) const;
    // Whether the file has a line for text (its translation may be the same text).
    bool contains(const QString &text) const { return m_strings.contains(text.toCaseFolded()); }
    int size() const { return int(m_strings.size()); }

private:
    QHash<QString, QString> m_strings; // case-folded English text -> translation
};
