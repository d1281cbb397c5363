#include "SummaryFormat.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace {
bool isNumberChar(QChar c)
{
    return c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char(',') || c == QLatin1Char('.');
}

// "1 Item", not "1 Items": the count words of the program's own formats, in English. A translated format
// keeps its text, since no rule of one language fits another's plural.
QString singular(QString text)
{
    static const QRegularExpression plural(QStringLiteral("\\b(Items|items|ITEMS)\\b"));
    const QRegularExpressionMatch match = plural.match(text);
    if (match.hasMatch())
        text.remove(match.capturedEnd() - 1, 1);
    return text;
}
}

QString FormatSummary(const QString &format, double value)
{
    qsizetype digit = -1;
    for (qsizetype i = 0; i < format.size(); ++i)
        if (format[i] == QLatin1Char('0') || format[i] == QLatin1Char('#')) {
            digit = i;
            break;
        }
    QLocale locale;
    if (digit < 0) {
        const QString number = locale.toString(value, 'f', 0);
        return number + (number == QLatin1String("1") ? singular(format) : format);
    }
    qsizetype begin = digit;
    while (begin > 0 && isNumberChar(format[begin - 1]))
        --begin;
    qsizetype end = digit;
    while (end < format.size() && isNumberChar(format[end]))
        ++end;
    const QStringView number = QStringView(format).mid(begin, end - begin);
    const qsizetype point = number.indexOf(QLatin1Char('.'));
    const int decimals = point < 0 ? 0 : int(number.size() - point - 1);
    if (!number.contains(QLatin1Char(',')))
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // A sum that only drifted below zero by rounding shows as zero, not "-0.00".
    const double shown = std::abs(value) < 0.5 * std::pow(10.0, -decimals) ? 0.0 : value;
    const QString digits = locale.toString(shown, 'f', decimals);
    const QString after = format.mid(end);
    return format.left(begin) + digits + (digits == QLatin1String("1") ? singular(after) : after);
}
