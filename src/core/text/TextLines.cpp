/*
 * Trims blanks and splits and joins lines, which together define stored text as lines each ended
 * by CR LF. Both trim functions count any character at or below U+0020 as a blank. SplitLines
 * accepts any mix of CR LF, LF and CR, and NormalLines joins what it gives back with CR LF.
 */
#include "core/text/TextLines.h"

QString TrimBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

QStringView TrimmedView(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

QStringList SplitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // Empty lines between breaks are kept: "a\n\nb" gives "a", "" and "b". A CR followed
            // by an LF is one break, because the LF is skipped.
            lines << text.mid(start, i - start);
            if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    // A text that ends in a break adds no empty last line.
    if (start < n)
        lines << text.mid(start);
    return lines;
}

QString JoinLines(const QStringList &lines)
{
    // Two extra units per line, for the CR LF that JoinLines puts after it.
    qsizetype size = 0;
    for (const QString &l : lines)
        size += l.size() + 2;
    QString out;
    out.reserve(size);
    for (const QString &l : lines) {
        out += l;
        out += QLatin1String("\r\n");
    }
    return out;
}
