#pragma once
#include <QSet>
#include <QString>
#include <QStringList>

class SettingsStore;

// The file extensions whose files the shell watcher takes ("SelectedExtensions"). The setting holds ";"
// followed, for every checked extension, by the decimal length of its text, ":" and the text itself
// (lower case with its dot for the built-in entries), with nothing between entries.

// The list used when the setting is missing or empty (41 extensions).
extern const QString DefaultSelectedExtensions;

// The extensions a value holds, in order, each read by its length prefix and kept exactly as written. Reading
// stops at the first entry that does not follow the form (what was read before it counts).
QStringList ParseExtensionList(const QString &value);
// The value that holds exactly these extensions.
QString FormatExtensionList(const QStringList &extensions);
// The extensions selected now: the setting's, or the default list when it is missing or empty.
QSet<QString> SelectedExtensionSet(const SettingsStore &store);

// The key a file name is compared by: its extension lower-cased with the dot ("report.DOCX" -> ".docx").
// Empty for a name without one: no dot, or only a leading dot (a hidden file such as ".bashrc" or ".txt").
QString ExtensionKey(const QString &fileName);
