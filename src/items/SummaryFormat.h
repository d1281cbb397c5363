#pragma once
#include <QString>

// Shows a number through a display format such as ",0 Items" or ",0.00": the part made of "0", "#", ","
// and "." is the number ("," asks for thousands separators, the digits after "." are the decimals), the
// text around it stays as it stands. Separators are the locale's. A format without a number part shows
// the number with the format's text after it. Exactly one shows the count word in the singular ("1 Item").
QString FormatSummary(const QString &format, double value);
