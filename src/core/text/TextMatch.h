#pragma once
#include "core/text/SearchFolding.h"

#include <QString>
#include <QStringView>

#include <vector>

// A search pattern over texts in their folded form (SearchFolding.h): letter case and accents do not
// count. "%" matches any run of characters (also none), "_" exactly one character, everything else
// itself; the whole text must match, so "%abc%" finds "abc" anywhere. A "_" never matches the NUL between
// the parts of a FoldedText; a "%" run may span them.
//
// Built once per pattern; matches() does not allocate. Usage for a search box over a few texts:
//     const TextMatch match = TextMatch::forTyped(box->text());
//     if (match.matches(caption)) ...
// and over many texts, folded once and kept: match.matches(FoldedText::fromParts(caption, content)).
class TextMatch
{
public:
    TextMatch() = default; // the empty pattern: matches only an empty text
    explicit TextMatch(const QString &likePattern);

    // What a search box's typed text looks for: "%" + text + "%". Blank typing (spaces and control
    // characters only) gives the empty pattern; see isBlankTyping.
    static TextMatch forTyped(const QString &typed);
    static bool isBlankTyping(const QString &typed);

    QString pattern() const { return m_pattern; }

    bool matches(const FoldedText &text) const;
    // Folds the text first: for a few texts now and then, not for a whole table on every keystroke.
    bool matches(QStringView text) const;

private:
    struct Segment
    {
        QString units;       // folded; a NUL stands for "_"
        QByteArray latin1;   // the same in Latin-1, when every unit fits
        qsizetype runOffset = 0; // the longest run without "_", searched for first
        qsizetype runLength = 0;
    };

    template <typename Char>
    bool matchUnits(const Char *text, qsizetype size) const;

    QString m_pattern;
    std::vector<Segment> m_segments;
    bool m_anchoredStart = true;
    bool m_anchoredEnd = true;
    bool m_latin1 = true; // every segment has a Latin-1 form: else a Latin-1 text cannot match
};

// Where needle first occurs in haystack at or after from, or -1. Exposed for its tests.
qsizetype FindBytes(QByteArrayView haystack, QByteArrayView needle, qsizetype from);
