/*
 * Builds the filter box's pattern by wrapping typed text in percent signs.
 */
#include "LikePattern.h"

QString CaptionFilterPattern(const QString &typed)
{
    if (TextMatch::isBlankTyping(typed))
        return {};
    return QLatin1Char('%') + typed + QLatin1Char('%');
}
