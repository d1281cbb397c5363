#pragma once
#include <QString>
#include <QStringList>

struct SharedState;

// The language chooser's logic: which languages it offers and what choosing one does.
namespace LanguageChoice {

// "English" first (built in, no file), then the name of each "*.clf" file lying directly in the settings
// folder, sorted. A file named "English.clf" adds nothing: "English" never reads a file.
QStringList Entries(const QString &settingsFolder);

// The entry equal to the "Language" setting without regard to letter case, else 0 ("English").
int ChosenIndex(const QStringList &entries, const QString &language);

enum class Outcome {
    Nothing,       // empty text, or "English" while English is already in use
    Applied,       // "Language" now names this file: the windows are to be translated again
    Restart,       // back to English: windows already translated keep their texts until a restart
    FileMissing,   // the file vanished: back to English
};

// The user chose text in the chooser. Writes and saves "Language" as needed and puts the hint in the status
// line ("Please restart Hoardly to switch back to English", "Translation file does not exist, switching
// back to English"). A settings file that cannot be saved is reported; the choice holds for this run.
Outcome Choose(SharedState &state, const QString &text);

} // namespace LanguageChoice
