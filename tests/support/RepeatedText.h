#pragma once
#include <QString>

// A text of exactly `length` UTF-16 units made of `piece` over and over (the last one cut).
inline QString RepeatedText(const QString &piece, qsizetype length)
{
    QString text;
    while (text.size() < length)
        text += piece;
    text.truncate(length);
    return text;
}
