/*
 * Compiles a LIKE-style pattern into literal segments split at "%" and matches them against a
 * FoldedText in either its Latin-1 or its UTF-16 form. The constructor folds the literal runs,
 * encodes "_" as NUL and records each segment's longest run without "_". matchUnits, instantiated
 * for bytes and for UTF-16 units, checks anchored first and last segments in place, then places
 * the middle ones left to right. It finds each middle segment by its run, with FindBytes or
 * QStringView::indexOf, and checks the rest unit by unit. FindBytes is a byte search with an SSE2
 * pre-filter and memmem for the rest.
 */
#include "core/text/TextMatch.h"

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {
template <typename Char>
inline bool unitMatches(Char t, char16_t p)
{
    // A pattern NUL matches any unit except the NUL between FoldedText parts. Any other pattern
    // unit must equal the text unit, with a Latin-1 byte widened to char16_t.
    return p == 0 ? t != 0 : char16_t(t) == p;
}

template <typename Char>
const Char *unitsOf(const TextMatch *, const QString &units, const QByteArray &latin1);

template <>
const char16_t *unitsOf<char16_t>(const TextMatch *, const QString &units, const QByteArray &)
{
    return reinterpret_cast<const char16_t *>(units.utf16());
}

template <>
const quint8 *unitsOf<quint8>(const TextMatch *, const QString &, const QByteArray &latin1)
{
    return reinterpret_cast<const quint8 *>(latin1.constData());
}

qsizetype findUnits(const quint8 *text, qsizetype size, const quint8 *needle, qsizetype length, qsizetype from)
{
    return FindBytes(QByteArrayView(text, size), QByteArrayView(needle, length), from);
}

qsizetype findUnits(const char16_t *text, qsizetype size, const char16_t *needle, qsizetype length, qsizetype from)
{
    return QStringView(text, size).indexOf(QStringView(needle, length), from);
}
}

qsizetype FindBytes(QByteArrayView haystack, QByteArrayView needle, qsizetype from)
{
    const char *h = haystack.data();
    const qsizetype n = haystack.size();
    const char *nd = needle.data();
    const qsizetype m = needle.size();
    if (from < 0 || from + m > n)
        return m == 0 && from >= 0 && from <= n ? from : -1;
    if (m == 0)
        return from;
    if (m == 1) {
        const void *at = std::memchr(h + from, nd[0], size_t(n - from));
        return at ? static_cast<const char *>(at) - h : -1;
    }
    qsizetype i = from;
#ifdef __SSE2__
    // Sixteen places at once: the needle's first and last byte both in place, then the middle compared.
    const __m128i first = _mm_set1_epi8(nd[0]);
    const __m128i last = _mm_set1_epi8(nd[m - 1]);
    // Each pass tests 16 start positions, i to i + 15. The condition keeps the second load in the
    // haystack: its last byte is at i + m + 14, which is at most n - 1.
    for (; i + m - 1 + 16 <= n; i += 16) {
        const __m128i atFirst = _mm_loadu_si128(reinterpret_cast<const __m128i *>(h + i));
        const __m128i atLast = _mm_loadu_si128(reinterpret_cast<const __m128i *>(h + i + m - 1));
        // Bit k is set when the needle's first byte is at i + k and its last byte is at i + k + m
        // - 1.
        unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(atFirst, first), _mm_cmpeq_epi8(atLast, last))));
        while (mask) {
            const int bit = __builtin_ctz(mask);
            // Only the m - 2 middle bytes remain to compare; for m = 2 the comparison is empty and
            // the mask decides. Lowest bit first keeps the result leftmost.
            if (std::memcmp(h + i + bit + 1, nd + 1, size_t(m - 2)) == 0)
                return i + bit;
            mask &= mask - 1;
        }
    }
#endif
    // Start positions the vector loop did not reach, or all of them without SSE2.
    const void *at = memmem(h + i, size_t(n - i), nd, size_t(m));
    return at ? static_cast<const char *>(at) - h : -1;
}

TextMatch::TextMatch(const QString &likePattern) : m_pattern(likePattern)
{
    // "%abc" is not anchored at its start but is anchored at its end; "abc" is anchored at both.
    m_anchoredStart = !likePattern.startsWith(QLatin1Char('%'));
    m_anchoredEnd = !likePattern.endsWith(QLatin1Char('%'));
    // Literal runs are folded on their own, so that a character folding to "%" or "_" stays literal.
    QString units;
    QString literal;
    auto flushLiteral = [&] {
        if (literal.isEmpty())
            return;
        units += FoldForSearch(literal);
        literal.clear();
    };
    auto flushSegment = [&] {
        flushLiteral();
        if (units.isEmpty())
            return;
        Segment s;
        s.units = units;
        bool fits = true;
        for (QChar c : units)
            fits = fits && c.unicode() <= 0xff;
        if (fits)
            s.latin1 = units.toLatin1();
        // A segment with a unit above 0xff cannot occur in a Latin-1 text, so matches() rejects
        // every Latin-1 text at once.
        m_latin1 = m_latin1 && fits;
        qsizetype runStart = 0;
        // The loop goes one past the end so the last run is measured too. "ab_cde" has runs "ab"
        // and "cde", so runOffset is 3 and runLength 3. A segment made only of "_" keeps runLength
        // 0 and is found by trying each place.
        for (qsizetype i = 0; i <= units.size(); ++i) {
            if (i < units.size() && units[i].unicode() != 0)
                continue;
            if (i - runStart > s.runLength) {
                s.runOffset = runStart;
                s.runLength = i - runStart;
            }
            runStart = i + 1;
        }
        m_segments.push_back(std::move(s));
        units.clear();
    };
    for (const QChar c : likePattern) {
        if (c == QLatin1Char('%')) {
            // Consecutive "%" make no empty segment, because flushSegment returns when units is
            // empty.
            flushSegment();
        } else if (c == QLatin1Char('_')) {
            flushLiteral();
            units.append(QChar(u'\0'));
        } else {
            literal.append(c);
        }
    }
    flushSegment();
}

bool TextMatch::isBlankTyping(const QString &typed)
{
    for (const QChar c : typed)
        if (c > QLatin1Char(' '))
            return false;
    return true;
}

TextMatch TextMatch::forTyped(const QString &typed)
{
    // Blank typing gives a pattern with no segments, anchored at its start, which matches only an
    // empty text.
    if (isBlankTyping(typed))
        return TextMatch();
    return TextMatch(QLatin1Char('%') + typed + QLatin1Char('%'));
}

template <typename Char>
bool TextMatch::matchUnits(const Char *text, qsizetype size) const
{
    auto segmentAt = [&](const Segment &s, qsizetype at) {
        const qsizetype n = s.units.size();
        if (at < 0 || at + n > size)
            return false;
        const char16_t *p = reinterpret_cast<const char16_t *>(s.units.utf16());
        for (qsizetype i = 0; i < n; ++i)
            if (!unitMatches(text[at + i], p[i]))
                return false;
        return true;
    };
    // The leftmost place of a segment within [from, end).
    auto findSegment = [&](const Segment &s, qsizetype from, qsizetype end) -> qsizetype {
        const qsizetype n = s.units.size();
        if (s.runLength == 0) {
            for (qsizetype at = from; at + n <= end; ++at)
                if (segmentAt(s, at))
                    return at;
            return -1;
        }
        const Char *run = unitsOf<Char>(this, s.units, s.latin1) + s.runOffset;
        // The run is searched from the segment's earliest start plus runOffset. runEnd cuts the
        // text so that the units after the run still fit before end. For "ab_cde" within [0, 10)
        // the search covers [3, 10), and a run found at f places the segment at f - 3.
        qsizetype searchFrom = from + s.runOffset;
        const qsizetype runEnd = end - (n - s.runOffset - s.runLength); // the run must end by here
        while (true) {
            const qsizetype found = findUnits(text, runEnd, run, s.runLength, searchFrom);
            if (found < 0)
                return -1;
            if (segmentAt(s, found - s.runOffset))
                return found - s.runOffset;
            // A run whose whole segment fails, with a "_" on the part NUL or out of range, is
            // searched again one place later.
            searchFrom = found + 1;
        }
    };

    if (m_segments.empty())
        return !m_anchoredStart || size == 0;
    qsizetype first = 0;
    qsizetype last = qsizetype(m_segments.size()) - 1;
    qsizetype begin = 0;
    qsizetype end = size;
    if (m_anchoredStart) {
        if (!segmentAt(m_segments[0], 0))
            return false;
        begin = m_segments[0].units.size();
        ++first;
        // One segment anchored at both ends must be the whole text: "abc" against "abcd" fails
        // here, since 3 is not 4.
        if (m_segments.size() == 1 && m_anchoredEnd)
            return begin == size;
    }
    if (m_anchoredEnd && first <= last) {
        // The last segment is fixed at the end. at < begin rejects an overlap with the first one:
        // "ab%bc" against "abc" puts the last segment at 1, which is below begin 2.
        const qsizetype at = size - m_segments[size_t(last)].units.size();
        if (at < begin || !segmentAt(m_segments[size_t(last)], at))
            return false;
        end = at;
        --last;
    }
    // Between the anchors, each segment at its leftmost place leaves the most room for the rest.
    for (qsizetype s = first; s <= last; ++s) {
        const qsizetype at = findSegment(m_segments[size_t(s)], begin, end);
        if (at < 0)
            return false;
        begin = at + m_segments[size_t(s)].units.size();
    }
    return begin <= end;
}

bool TextMatch::matches(const FoldedText &text) const
{
    if (text.isWide())
        return matchUnits(text.wide().utf16(), text.wide().size());
    // Some segment has a unit above 0xff, so no Latin-1 text can hold it.
    if (!m_latin1)
        return false;
    return matchUnits(reinterpret_cast<const quint8 *>(text.latin1().data()), text.latin1().size());
}

bool TextMatch::matches(QStringView text) const
{
    // Folds the text on every call.
    return matches(FoldedText::fromParts(text));
}
