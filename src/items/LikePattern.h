#pragma once
#include <QString>
#include <QStringView>
#include <QVector>

// A "like" pattern as the item list's filter uses it: "%" matches any run of characters (also none), "_"
// exactly one UTF-16 code unit, every other character itself, ignoring letter case. The whole text must
// match: "%abc%" finds "abc" anywhere. A null text matches like an empty one. Cheap to copy; match() does
// not allocate.
class LikePattern
{
public:
    LikePattern() = default; // matches only the empty text
    explicit LikePattern(const QString &pattern);

    QString pattern() const { return m_pattern; }
    bool matches(QStringView text) const;

private:
    // The parts between two "%": literal characters and "_", folded to one letter case.
    struct Segment
    {
        QString chars;
    };

    bool segmentAt(const Segment &segment, QStringView text, qsizetype at) const;
    qsizetype findSegment(const Segment &segment, QStringView text, qsizetype from) const;

    QString m_pattern;
    QVector<Segment> m_segments;
    bool m_anchoredStart = true; // no "%" in front
    bool m_anchoredEnd = true;   // no "%" at the end
};

// The filter the item list applies for a text typed into the filter box: "%" + text + "%". Empty when the
// text is empty after trimming blanks and control characters (the filter in force then stays).
QString CaptionFilterPattern(const QString &typed);
