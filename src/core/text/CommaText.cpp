#include "core/text/CommaText.h"

namespace {
constexpr QChar kQuote = QLatin1Char('"');
constexpr QChar kComma = QLatin1Char(',');

// Control characters count as blanks; a NUL is taken as one too so that reading always moves on.
bool isBlank(QChar c)
{
    return c.unicode() <= ' ';
}

bool needsQuotes(const QString &name)
{
    for (QChar c : name)
        if (c == kQuote || c == kComma || c.unicode() <= ' ')
            return true;
    return false;
}

QString quoted(const QString &name)
{
    QString out;
    out.reserve(name.size() + 2);
    out += kQuote;
    for (QChar c : name) {
        if (c == kQuote)
            out += kQuote;
        out += c;
    }
    out += kQuote;
    return out;
}
}

QString ToCommaText(const QStringList &names)
{
    if (names.size() == 1 && names.first().isEmpty())
        return QStringLiteral("\"\"");
    QString text;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (i > 0)
            text += kComma;
        text += needsQuotes(names[i]) ? quoted(names[i]) : names[i];
    }
    return text;
}

QStringList FromCommaText(const QString &text)
{
    QStringList names;
    const qsizetype n = text.size();
    qsizetype p = 0;
    auto skipBlanks = [&] {
        while (p < n && isBlank(text[p]))
            ++p;
    };
    skipBlanks();
    while (p < n) {
        QString name;
        if (text[p] == kQuote) {
            // A quoted name ends at the first single quote; a doubled quote stands for one quote.
            ++p;
            while (p < n) {
                if (text[p] == kQuote) {
                    if (p + 1 < n && text[p + 1] == kQuote) {
                        name += kQuote;
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                name += text[p++];
            }
        } else {
            const qsizetype start = p;
            while (p < n && text[p].unicode() > ' ' && text[p] != kComma)
                ++p;
            name = text.mid(start, p - start);
        }
        names << name;
        skipBlanks();
        if (p < n && text[p] == kComma) {
            // A comma at the very end still announces one more (empty) name.
            if (p + 1 == n)
                names << QString();
            ++p;
            skipBlanks();
        }
    }
    return names;
}
