#pragma once
#include "core/settings/LanguageFile.h"

#include <QString>
#include <optional>

class SettingsStore;
struct SharedState;

// The language file of a language in a settings folder; empty when the name could leave that folder.
QString LanguageFilePath(const QString &settingsFolder, const QString &language);

// The chosen language's file, read now; none while "Language" is "English" (then nothing is translated).
std::optional<LanguageFile> OpenChosenLanguage(const SettingsStore &store, const QString &settingsFolder);

// The translation of text in the chosen language, or text itself. The language file is read at every
// call, so a text shown later follows the language chosen by then.
QString Translate(const SettingsStore &store, const QString &settingsFolder, const QString &text);
// The same with the settings and settings folder in use. While the settings are gone, in the last moments
// of shutdown, the text itself.
QString Translate(const SharedState &state, const QString &text);
