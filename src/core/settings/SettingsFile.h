#pragma once
#include <QString>
#include <QStringList>

class SettingsStore;

// Reads a scrambled text file into lines. UTF-16 LE with the FF FE mark; without a mark the bytes are read
// as Latin-1 (only damaged or foreign files lack it). A missing file leaves the list unchanged.
void LoadScrambledStrings(QStringList &list, const QString &path);

// Writes the lines as UTF-16 LE with the mark and CR LF after every line, scrambled, atomically.
// Throws IoError; the old file then stays.
void SaveScrambledStrings(const QStringList &list, const QString &path);

// The settings file of a settings folder.
QString SettingsFilePath(const QString &settingsFolder);
// Replaces the store's content with the file's (a missing file empties the store).
void LoadSettings(SettingsStore &store, const QString &settingsFolder);
// Rewrites the whole file from the store. Throws IoError.
void SaveSettings(const QString &settingsFolder, const SettingsStore &store);

// Text encoding helpers shared with other line files.
QByteArray EncodeUtf16Lines(const QStringList &lines);
QStringList DecodeTextLines(const QByteArray &bytes);
