#pragma once
#include <QString>

// Every English text the windows show passes through here before it is shown, so that the translation
// lookup takes over in this one place.
inline QString UiText(const QString &english)
{
    return english;
}
