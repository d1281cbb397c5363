#pragma once
#include <QString>

class SettingsStore;

// The notification sound: "SoundFile" holds a bare file name of a file in the settings folder. The dialog's
// box shows that name, or the full path of a file the user has just picked.
namespace SoundFileChoice {

// What the box shows as the dialog opens: the stored name when that file exists (empty otherwise, and then
// "Play a sound:" shows unchecked).
struct Shown
{
    QString box;
    bool playSound = false;
    bool canPlay = false;
};
Shown AtOpen(const SettingsStore &store, const QString &settingsFolder);

// The file the play button plays for the box's text.
QString FileToPlay(const QString &boxText, const QString &settingsFolder);
// Whether the box holds a path (with a folder part) rather than a bare name.
bool HasFolderPart(const QString &boxText);

enum class Action { CopyIn, Clear, Keep };
Action Decide(const QString &boxText, const QString &settingsFolder);

// "OK"'s sound step. CopyIn: the sound files (*.mp3, *.wav) lying directly in the settings folder are
// deleted, except the picked file itself when it lies there, the picked file is copied in and its name
// becomes "SoundFile"; Clear: "SoundFile" empty and "PlaySound" false; Keep: nothing. Throws IoError when a
// file cannot be deleted or copied.
void ApplyAtOk(const QString &boxText, const QString &settingsFolder, SettingsStore &store);

} // namespace SoundFileChoice
