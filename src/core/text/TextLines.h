#pragma once
#include <QString>
#include <QStringList>
#include <QStringView>

// Text helpers shared by many features.

// Removes blanks and control characters (everything up to U+0020) from both ends.
QString TrimBlanks(const QString &text);
// The same without a copy: a view of text.
QStringView TrimmedView(QStringView text);
// Splits at CR LF, LF or CR; a final line break does not start another line; an empty text has no lines.
QStringList SplitLines(const QString &text);
// Lines joined with CR LF after each one, the last included.
QString JoinLines(const QStringList &lines);
// The normal form of stored text: SplitLines then JoinLines.
inline QString NormalLines(const QString &text) { return JoinLines(SplitLines(text)); }
