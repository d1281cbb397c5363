/*
 * Translates a date-time format from the settings' token language into QDateTime's. It scans the
 * format from left to right and turns each token into its Qt form. Every other character collects
 * in a literal buffer, which is quoted and flushed just before the next token or at the end.
 * Whether m means months or minutes depends on whether the previous token was an hour.
 */
#include "core/text/DateTimeFormat.h"

namespace {
// Returns the literal unchanged when it has no letter and no apostrophe, since only those mean
// format to Qt. Otherwise it wraps the literal in apostrophes and doubles any inside, so o'clock
// becomes 'o''clock'. An empty literal stays empty.
QString quoted(const QString &literal)
{
    bool plain = true;
    for (const QChar c : literal)
        plain = plain && !c.isLetter() && c != QLatin1Char('\'');
    if (plain)
        return literal;
    QString escaped = literal;
    escaped.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

// Counts the run of one character starting at from, ignoring case: in "MMmm" it is 4.
int runLength(const QString &text, int from)
{
    const QChar c = text.at(from).toLower();
    int end = from;
    while (end < text.size() && text.at(end).toLower() == c)
        ++end;
    return end - from;
}
}

QString ToQtDateTimeFormat(const QString &format)
{
    QString out;
    QString literal;
    // Only a token sets this. Literals such as ':' leave it as it is, so in "h:mm" the mm still
    // means minutes.
    bool afterHour = false;
    auto token = [&](const QString &qt) {
        out += quoted(literal);
        literal.clear();
        out += qt;
    };

    int i = 0;
    while (i < format.size()) {
        const QChar c = format.at(i);
        const QChar lower = c.toLower();
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int close = format.indexOf(c, i + 1);
            const int end = close < 0 ? format.size() : close;
            literal += format.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        // Checked before single-letter runs so the a of am/pm is not kept as literal text. The
        // case of its first letter picks Qt's upper- or lower-case marker.
        if (format.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            token(c.isUpper() ? QStringLiteral("AP") : QStringLiteral("ap"));
            i += 5;
            continue;
        }
        if (format.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
            token(c.isUpper() ? QStringLiteral("AP") : QStringLiteral("ap"));
            i += 3;
            continue;
        }
        // Worked example: "dd.mm.yyyy hh:nn" becomes "dd.MM.yyyy hh:mm", because the first mm
        // follows dd and nn always means minutes.
        const int n = runLength(format, i);
        if (lower == QLatin1Char('d')) {
            token(QString(qMin(n, 4), QLatin1Char('d')));
        } else if (lower == QLatin1Char('m')) {
            token(afterHour ? QString(qMin(n, 2), QLatin1Char('m')) : QString(qMin(n, 4), QLatin1Char('M')));
        } else if (lower == QLatin1Char('y')) {
            token(n <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy"));
        } else if (lower == QLatin1Char('h')) {
            token(QString(qMin(n, 2), QLatin1Char('h')));
        } else if (lower == QLatin1Char('n')) {
            token(QString(qMin(n, 2), QLatin1Char('m')));
        } else if (lower == QLatin1Char('s')) {
            token(QString(qMin(n, 2), QLatin1Char('s')));
        } else if (lower == QLatin1Char('z')) {
            token(n >= 3 ? QStringLiteral("zzz") : QStringLiteral("z"));
        } else {
            literal += format.mid(i, n);
            i += n;
            continue;
        }
        afterHour = lower == QLatin1Char('h');
        i += n;
    }
    out += quoted(literal);
    return out;
}
