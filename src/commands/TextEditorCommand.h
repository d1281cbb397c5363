#pragma once
#include <QString>
#include <QStringList>

class IDesktopLauncher;

// The program and arguments that open the text file at path in the person's text editor (what stands in
// for Notepad): the default application of "text/plain", else $VISUAL or $EDITOR in a terminal, else the
// first installed editor of a short list. Empty when there is none. The path is always one argument.
QStringList TextEditorCommand(IDesktopLauncher &launcher, const QString &path);

// The argument list of a desktop entry's Exec value for one file: quoting and escapes undone, the file
// field codes (%f %F %u %U) replaced by path as one argument, "%%" by "%", the other codes dropped; path
// is appended when the value names no file code. Empty when the value is empty or badly quoted.
QStringList DesktopEntryArguments(const QString &exec, const QString &path);

// The Exec value of the [Desktop Entry] group of a desktop entry file's text, its string escapes undone.
QString DesktopEntryExec(const QString &entryText);
