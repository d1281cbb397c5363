#pragma once
#include "core/SharedState.h"
#include "core/settings/Translation.h"

#include <QString>

// An English text in the language chosen now, for texts shown after a window was created (questions,
// messages, tips). While the settings are gone, in the last moments of shutdown, the text itself.
inline QString UiText(const SharedState &state, const QString &english)
{
    return state.settings ? Translate(*state.settings, state.folders.settings, english) : english;
}
