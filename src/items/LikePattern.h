#pragma once
#include "core/text/TextMatch.h"

#include <QString>
#include <QStringView>

// A "like" pattern as the item list's filter uses it: "%" matches any run of characters (also none), "_"
// exactly one character, every other character itself, ignoring letter case and accents (TextMatch). The
// whole text must match: "%abc%" finds "abc" anywhere. A null text matches like an empty one.
class LikePattern
{
public:
    LikePattern() = default; // matches only the empty text
    explicit LikePattern(const QString &pattern) : m_match(pattern) {}

    QString pattern() const { return m_match.pattern(); }
    bool matches(QStringView text) const { return m_match.matches(text); }
    bool matches(const FoldedText &text) const { return m_match.matches(text); }

private:
    TextMatch m_match;
};

// The filter the item list applies for a text typed into the filter box: "%" + text + "%". Empty when the
// text is empty after trimming blanks and control characters.
QString CaptionFilterPattern(const QString &typed);
