#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>

class SettingsStore;

// Reads a scrambled text file into lines (DecodeTextLines; only damaged or foreign files lack the mark).
// A missing file leaves the list unchanged.
void LoadScrambledStrings(QStringList &list, const QString &path);

// Writes the lines as UTF-16 LE with the mark and CR LF after every line, scrambled, atomically.
// Throws IoError; the old file then stays.
void SaveScrambledStrings(const QStringList &list, const QString &path);

// The settings file of a settings folder.
QString SettingsFilePath(const QString &settingsFolder);
// Replaces the store's content with the file's (a missing file empties the store).
void LoadSettings(SettingsStore &store, const QString &settingsFolder);
// The same for the program's own start: a file that cannot be read, or whose content is no settings text
// (empty, cut off, garbled, scrambled with another key), is renamed beside itself to
// "HoardlySettings.corrupt-<yyyyMMdd-HHmmss>.stm" (".unreadable-" when it could not be read) instead of
// being overwritten by the next save, and the store is emptied. Returns that new name, or an empty string
// when the file was loaded or is missing. Throws IoError when such a file cannot be moved aside.
QString LoadSettingsOrSetAside(SettingsStore &store, const QString &settingsFolder, const QDateTime &now);
// Whether unscrambled bytes are a settings text as this program writes it: the mark at least, then
// sections with their lines (comments and blank lines allowed anywhere), no control characters.
bool IsSettingsText(const QByteArray &plain);
// Rewrites the whole file from the store. Throws IoError.
void SaveSettings(const QString &settingsFolder, const SettingsStore &store);

// Text encoding helpers shared with other line files. Text with the FF FE mark is UTF-16 LE; text without
// it is UTF-8 (an EF BB BF mark dropped) when the bytes are valid UTF-8, else Latin-1.
QByteArray EncodeUtf16Lines(const QStringList &lines);
QStringList DecodeTextLines(const QByteArray &bytes);
QString DecodeEightBitText(const QByteArray &bytes);
