#include "SummaryFormat.h"

#include <QLocale>

#include <cmath>

namespace {
bool isNumberChar(QChar c)
{
    return c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char(',') || c == QLatin1Char('.');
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
    if (digit < 0)
        return locale.toString(value, 'f', 0) + format;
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
    return format.left(begin) + locale.toString(shown, 'f', decimals) + format.mid(end);
}
