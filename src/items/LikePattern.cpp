#include "LikePattern.h"

namespace {
// One letter case for comparing; per code unit, so that "_" and positions stay in UTF-16 units. ASCII,
// the common case of captions, without the call into the Unicode tables.
inline char16_t fold(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u;
    return c.toCaseFolded().unicode();
}
}

LikePattern::LikePattern(const QString &pattern) : m_pattern(pattern)
{
    m_anchoredStart = !pattern.startsWith(QLatin1Char('%'));
    m_anchoredEnd = !pattern.endsWith(QLatin1Char('%'));
    Segment current;
    for (const QChar c : pattern) {
        if (c == QLatin1Char('%')) {
            if (!current.chars.isEmpty())
                m_segments.append(current);
            current = {};
            continue;
        }
        current.chars.append(QChar(fold(c)));
    }
    if (!current.chars.isEmpty())
        m_segments.append(current);
    // "abc" alone is one segment anchored at both ends; "%" alone has no segment and matches everything.
}

bool LikePattern::segmentAt(const Segment &segment, QStringView text, qsizetype at) const
{
    const qsizetype n = segment.chars.size();
    if (at < 0 || at + n > text.size())
        return false;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar p = segment.chars[i];
        if (p != QLatin1Char('_') && p.unicode() != fold(text[at + i]))
            return false;
    }
    return true;
}

qsizetype LikePattern::findSegment(const Segment &segment, QStringView text, qsizetype from) const
{
    // A cheap test of the first character before comparing the rest.
    const QChar first = segment.chars.front();
    const bool anyFirst = first == QLatin1Char('_');
    for (qsizetype at = from; at + segment.chars.size() <= text.size(); ++at)
        if ((anyFirst || fold(text[at]) == first.unicode()) && segmentAt(segment, text, at))
            return at;
    return -1;
}

bool LikePattern::matches(QStringView text) const
{
    if (m_segments.isEmpty())
        return !m_anchoredStart ? true : text.isEmpty(); // "%..." or the empty pattern
    qsizetype first = 0;
    qsizetype last = m_segments.size() - 1;
    qsizetype begin = 0;
    qsizetype end = text.size();
    if (m_anchoredStart) {
        if (!segmentAt(m_segments[0], text, 0))
            return false;
        begin = m_segments[0].chars.size();
        ++first;
        if (m_segments.size() == 1 && m_anchoredEnd)
            return begin == text.size();
    }
    if (m_anchoredEnd && first <= last) {
        const qsizetype at = text.size() - m_segments[last].chars.size();
        if (at < begin || !segmentAt(m_segments[last], text, at))
            return false;
        end = at;
        --last;
    }
    // Between the anchors, each segment at its leftmost place leaves the most room for the rest.
    for (qsizetype s = first; s <= last; ++s) {
        const qsizetype at = findSegment(m_segments[s], text.first(end), begin);
        if (at < 0)
            return false;
        begin = at + m_segments[s].chars.size();
    }
    return begin <= end;
}

QString CaptionFilterPattern(const QString &typed)
{
    bool blank = true;
    for (const QChar c : typed)
        if (c > QLatin1Char(' ')) {
            blank = false;
            break;
        }
    if (blank)
        return {};
    return QLatin1Char('%') + typed + QLatin1Char('%');
}
