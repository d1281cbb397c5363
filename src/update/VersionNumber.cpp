/*
 * Turns version texts into one integer. The dotted parts are each checked to be digits and joined,
 * and the result is read as an int of at most nine digits. Text from the site is first checked for
 * size and ASCII, then goes down the dotted or the plain path.
 */
#include "VersionNumber.h"

#include "core/Version.h"

#include <QStringList>

namespace {
bool allDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Nine digits always fit an int; more is no version of ours.
int fromDigits(const QString &digits)
{
    if (!allDigits(digits) || digits.size() > 9)
        return -1;
    return digits.toInt();
}
}

int RunningVersionNumber()
{
    // Worked out once, on the first call, from the build's version string; a malformed build
    // string yields -1 for good.
    static const int number = VersionNumberFromDotted(QStringLiteral(HOARDLY_VERSION));
    return number;
}

int VersionNumberFromDotted(const QString &version)
{
    const QStringList parts = version.split(QLatin1Char('.'));
    QString digits;
    for (const QString &part : parts) {
        if (!allDigits(part))
            return -1;
        digits += part;
    }
    return fromDigits(digits);
}

int ParseVersionText(const QByteArray &text)
{
    // The limit is checked before the byte-order mark is removed, so the mark's three bytes count
    // toward it.
    if (text.size() > MaxVersionTextBytes)
        return -1;
    QByteArray body = text;
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    // Only ASCII counts; a text in another encoding never reads as a number by accident.
    for (const char c : body)
        if (static_cast<unsigned char>(c) > 0x7F || c == '\0')
            return -1;
    const QString trimmed = QString::fromLatin1(body).trimmed();
    // A dot picks the dotted reading: " 1.7.1\n" gives 171, but "1.7." fails because its last part
    // is empty.
    if (trimmed.contains(QLatin1Char('.')))
        return VersionNumberFromDotted(trimmed);
    return fromDigits(trimmed);
}
