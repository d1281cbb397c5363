/*
 * Vets what the web site offers before it reaches the settings folder: ParseList splits the
 * downloaded list by IsPlainName, Check judges downloaded bytes, and Store writes only under a
 * plain name, repeating that test itself. Printable turns any name, refused ones included, into
 * text a message can show.
 */
#include "core/settings/LanguageFiles.h"

#include "core/Errors.h"
#include "core/files/AtomicFile.h"
#include "core/settings/LanguageFile.h"
#include "core/settings/SettingsFile.h"

#include <QStringDecoder>

namespace LanguageFiles {
namespace {
// Surrogates count as unsafe even in valid pairs, so a name with a character beyond U+FFFF is
// refused, and Printable replaces them all, so a pair cut apart by left() leaves no lone half.
bool isUnsafeCharacter(QChar c)
{
    const QChar::Category category = c.category();
    return category == QChar::Other_Control || category == QChar::Separator_Line
           || category == QChar::Separator_Paragraph || c.isSurrogate();
}

bool isValidUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString decoded = decoder.decode(bytes);
    return !decoder.hasError();
}
} // namespace

QUrl ListUrl(const QUrl &base)
{
    return base.resolved(QUrl(QStringLiteral("translations/translations.txt")));
}

QUrl FileUrl(const QUrl &base, const QString &name)
{
    QUrl relative;
    // A plain name may hold blanks, "#" or "?": each is part of the file name, never a query or fragment.
    relative.setPath(QStringLiteral("translations/") + name + QStringLiteral(".clf"), QUrl::DecodedMode);
    // Relative resolution drops the base's last path segment when the base path does not end in a
    // slash.
    return base.resolved(relative);
}

bool IsPlainName(const QString &name)
{
    if (name.isEmpty() || name.size() > MaxNameLength || name.startsWith(QLatin1Char('.')))
        return false;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QLatin1String("..")))
        return false;
    // Blanks at either end are refused rather than trimmed, since the name becomes a file name
    // exactly as it stands.
    if (name.trimmed() != name)
        return false;
    for (const QChar c : name)
        if (isUnsafeCharacter(c))
            return false;
    return true;
}

Offered ParseList(const QByteArray &body)
{
    Offered offered;
    for (const QString &line : DecodeTextLines(body)) {
        const QString name = line.trimmed();
        if (name.isEmpty())
            continue;
        // A name is kept once per exact text; two names that differ only in letter case are both
        // kept.
        QStringList &into = IsPlainName(name) ? offered.names : offered.refused;
        if (!into.contains(name))
            into << name;
    }
    return offered;
}

Problem Check(const QByteArray &bytes)
{
    const bool utf16 = bytes.size() >= 2 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xFE;
    const QString text = DecodeTextLines(bytes).join(QLatin1Char('\n'));
    // A UTF-16 text needs an even byte count (its mark included) and no unpaired surrogates;
    // otherwise the raw bytes must decode as UTF-8 without a decoder error.
    if (utf16 ? bytes.size() % 2 != 0 || !QStringView(text).isValidUtf16() : !isValidUtf8(bytes))
        return Problem::NotUnicodeText;
    if (text.contains(QChar(0)))
        return Problem::BinaryData;
    if (LanguageFile::fromBytes(bytes).size() == 0)
        return Problem::NoTranslations;
    return Problem::None;
}

QString LocalPath(const QString &settingsFolder, const QString &name)
{
    return settingsFolder + name + QStringLiteral(".clf");
}

void Store(const QString &settingsFolder, const QString &name, const QByteArray &bytes)
{
    if (!IsPlainName(name))
        throw IoError(QStringLiteral("Not a plain file name: ") + Printable(name));
    WriteFileAtomically(LocalPath(settingsFolder, name), bytes);
}

QString Printable(const QString &name)
{
    // Keeps 16 units beyond the name limit: a 100-unit name shows as its first 80 units followed
    // by "...".
    QString shown = name.left(MaxNameLength + 16);
    for (QChar &c : shown)
        if (isUnsafeCharacter(c))
            c = QChar(0xFFFD);
    return name.size() > shown.size() ? shown + QStringLiteral("...") : shown;
}

} // namespace LanguageFiles
