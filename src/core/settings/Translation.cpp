/*
 * Maps the Language setting to a language file and translates text through it; each Translate call
 * reads the setting and the file again, so nothing is cached between calls.
 */
#include "core/settings/Translation.h"

#include "core/SharedState.h"

#include "core/settings/SettingsKeys.h"

QString LanguageFilePath(const QString &settingsFolder, const QString &language)
{
    // The name comes from the settings file: it may choose a file, never another folder.
    if (language.contains(QLatin1Char('/')) || language.contains(QLatin1Char('\\')) || language.contains(QChar(0))
        || language == QLatin1String("..") || language == QLatin1String("."))
        return QString();
    // A name such as "..x" passes: without a separator it still names a file inside the settings
    // folder.
    return settingsFolder + language + QStringLiteral(".clf");
}

std::optional<LanguageFile> OpenChosenLanguage(const SettingsStore &store, const QString &settingsFolder)
{
    const QString language = Read(store, Keys::Language);
    // The check is case-sensitive: "english" opens english.clf.
    if (language == QLatin1String("English"))
        return std::nullopt;
    const QString path = LanguageFilePath(settingsFolder, language);
    // A refused name yields an empty file, whose lookups return the text unchanged.
    return path.isEmpty() ? LanguageFile() : LanguageFile::read(path);
}

QString Translate(const SettingsStore &store, const QString &settingsFolder, const QString &text)
{
    const std::optional<LanguageFile> file = OpenChosenLanguage(store, settingsFolder);
    return file ? file->lookup(text) : text;
}

QString Translate(const SharedState &state, const QString &text)
{
    return state.settings ? Translate(*state.settings, state.folders.settings, text) : text;
}
