#pragma once
#include <QString>

// Converts a date-time display format written with the settings' tokens (d, dd, ddd, dddd; m, mm, mmm,
// mmmm; yy, yyyy; h, hh; n, nn; s, ss; z, zzz; am/pm, a/p; quoted text) into QDateTime's format
// language. Tokens are case-insensitive; "m" or "mm" right after an hour token means minutes, as in the
// settings' own format language. Letters that are no token are kept as literal text.
QString ToQtDateTimeFormat(const QString &format);
