/*
 * Offers the languages found as "*.clf" files in the settings folder and applies a choice by
 * writing and saving the "Language" setting. Choose works out its Outcome from three things: the
 * trimmed text, whether that language's file exists, and whether something other than "English"
 * was stored before. It writes the setting only when the stored value must change.
 */
#include "LanguageChoice.h"

#include "core/Errors.h"
#include "core/SharedState.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/Translation.h"

#include <QDir>
#include <QFileInfo>

namespace LanguageChoice {
namespace {
const QString English = QStringLiteral("English");

void storeLanguage(SharedState &state, const QString &language)
{
    // The value goes into the store before saving, so it holds for this run even when saving
    // fails.
    Write(state.store(), Keys::Language, language);
    try {
        SaveSettings(state.folders.settings, state.store());
    } catch (const IoError &e) {
        state.prompts->showMessage(e.message());
    }
}
} // namespace

QStringList Entries(const QString &settingsFolder)
{
    QStringList names;
    const QFileInfoList files =
        QDir(settingsFolder).entryInfoList({QStringLiteral("*.clf")}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo &file : files) {
        // chopped(4) removes ".clf". A file named only ".clf" leaves an empty name and is skipped.
        const QString name = file.fileName().chopped(4);
        if (!name.isEmpty() && name.compare(English, Qt::CaseInsensitive) != 0)
            names << name;
    }
    return QStringList{English} + names;
}

int ChosenIndex(const QStringList &entries, const QString &language)
{
    for (int i = 0; i < entries.size(); ++i)
        if (entries.at(i).compare(language, Qt::CaseInsensitive) == 0)
            return i;
    // A setting that matches no entry falls back to "English".
    return 0;
}

Outcome Choose(SharedState &state, const QString &text)
{
    const QString language = text.trimmed();
    if (language.isEmpty())
        return Outcome::Nothing;
    // Any text other than exactly "English" is looked up as a file.
    if (language != English) {
        const QString path = LanguageFilePath(state.folders.settings, language);
        if (!path.isEmpty() && QFileInfo(path).isFile()) {
            storeLanguage(state, language);
            return Outcome::Applied;
        }
    }
    // This comparison respects case, so a stored "english" counts as another language and is
    // rewritten as "English".
    const bool wasOther = Read(state.store(), Keys::Language) != English;
    if (wasOther)
        storeLanguage(state, English);
    if (language != English) {
        state.prompts->setStatusText(Translate(state, QStringLiteral("Translation file does not exist, switching back to English")));
        return Outcome::FileMissing;
    }
    // Choosing "English" while "English" is stored writes nothing.
    if (!wasOther)
        return Outcome::Nothing;
    state.prompts->setStatusText(Translate(state, QStringLiteral("Please restart Hoardly to switch back to English")));
    return Outcome::Restart;
}

} // namespace LanguageChoice
