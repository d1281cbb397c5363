#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

// The language files the web site offers: its list of language names, the files themselves, and how a
// downloaded one is checked and stored in the settings folder.
namespace LanguageFiles {

// What an answer may weigh at most; a longer one fails and nothing of it is kept.
inline constexpr qint64 ListCap = 64 * 1024;
inline constexpr qint64 FileCap = 2 * 1024 * 1024;
// The longest language name that becomes a file name, in UTF-16 code units.
inline constexpr int MaxNameLength = 64;

// "translations/translations.txt" and "translations/<name>.clf" below the base; the name is escaped as a
// path segment.
QUrl ListUrl(const QUrl &base);
QUrl FileUrl(const QUrl &base, const QString &name);

// Whether a name from the server may name a file in the settings folder: not empty, at most MaxNameLength
// characters, no "/", "\", "..", leading dot, control characters or line separators.
bool IsPlainName(const QString &name);

// The lines of the site's list: a byte-order mark selects UTF-8 or UTF-16 LE, otherwise UTF-8 when the
// bytes are valid UTF-8, else Latin-1. Blank lines are dropped and blanks around names taken off; names
// that are not plain go to `refused`, each once, in list order.
struct Offered
{
    QStringList names;
    QStringList refused;
};
Offered ParseList(const QByteArray &body);

// Why bytes are not a language file: a language file is UTF-16 LE text with its mark or valid UTF-8, holds
// no NUL characters, and its "Strings" section holds at least one translation. An error page, a binary
// file or a text in an old 8-bit code page is refused.
enum class Problem { None, NotUnicodeText, BinaryData, NoTranslations };
Problem Check(const QByteArray &bytes);

// settings folder + name + ".clf".
QString LocalPath(const QString &settingsFolder, const QString &name);
// Writes the file whole, replacing one of that name (owner-only); nothing is left half-written. The name
// must be plain. Throws IoError.
void Store(const QString &settingsFolder, const QString &name, const QByteArray &bytes);

// A name as a message may show it: control characters replaced and cut to a readable length.
QString Printable(const QString &name);

} // namespace LanguageFiles
