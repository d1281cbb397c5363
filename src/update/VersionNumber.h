#pragma once
#include <QByteArray>
#include <QString>

// Versions travel as one decimal integer, the version's dots left out: 1.7.1 is 171.

// The running program's version in that form.
int RunningVersionNumber();

// "1.7.1" -> 171; -1 for anything that is not digits joined by dots.
int VersionNumberFromDotted(const QString &version);

// The content of the site's version text: an optional UTF-8 byte-order mark, blanks and line breaks
// around either the integer (171) or the dotted form (1.7.1). Anything else, including a text over
// MaxVersionTextBytes, an empty text, a sign, or a number past 9 digits, is -1.
int ParseVersionText(const QByteArray &text);

inline constexpr qint64 MaxVersionTextBytes = 1024;
