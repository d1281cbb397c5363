/*
 * Keeps the notification sound as a bare file name inside the settings folder. AtOpen shows the
 * stored name only when it has no folder part and the file exists. Decide sorts the box text into
 * Keep, Clear or CopyIn, and ApplyAtOk carries that out on the folder and the store.
 * settingsFolder is joined to names by plain concatenation, so it must end with a separator.
 */
#include "SoundFileChoice.h"

#include "core/storedcopies/FileCopy.h"
#include "core/Errors.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace SoundFileChoice {

Shown AtOpen(const SettingsStore &store, const QString &settingsFolder)
{
    Shown shown;
    const QString name = Read(store, Keys::SoundFile);
    // A stored name that contains a slash, or whose file is gone, opens like no sound at all:
    // empty box, playSound and canPlay false.
    if (name.isEmpty() || HasFolderPart(name) || !QFileInfo(settingsFolder + name).isFile())
        return shown;
    shown.box = name;
    shown.playSound = Read(store, Keys::PlaySound);
    shown.canPlay = true;
    return shown;
}

bool HasFolderPart(const QString &boxText)
{
    return boxText.contains(QLatin1Char('/'));
}

QString FileToPlay(const QString &boxText, const QString &settingsFolder)
{
    return HasFolderPart(boxText) ? boxText : settingsFolder + boxText;
}

Action Decide(const QString &boxText, const QString &settingsFolder)
{
    if (boxText.isEmpty())
        return Action::Clear;
    if (HasFolderPart(boxText))
        return QFileInfo(boxText).isFile() ? Action::CopyIn : Action::Clear;
    // With settingsFolder "/s/" and box "ding.wav", the result is Keep when "/s/ding.wav" is a
    // file and Clear otherwise.
    return QFileInfo(settingsFolder + boxText).isFile() ? Action::Keep : Action::Clear;
}

void ApplyAtOk(const QString &boxText, const QString &settingsFolder, SettingsStore &store)
{
    switch (Decide(boxText, settingsFolder)) {
    case Action::Keep:
        return;
    case Action::Clear:
        Write(store, Keys::SoundFile, QString());
        Write(store, Keys::PlaySound, false);
        return;
    case Action::CopyIn:
        break;
    }
    const QFileInfo picked(boxText);
    const QString target = settingsFolder + picked.fileName();
    // A file picked from the settings folder itself stays where it is; only the others go.
    const bool pickedInPlace = picked.absolutePath() == QFileInfo(settingsFolder + QLatin1Char('.')).absolutePath()
        || QFileInfo(target).canonicalFilePath() == picked.canonicalFilePath();
    QDir folder(settingsFolder);
    // Without QDir::CaseSensitive the patterns also match "DING.WAV".
    const QStringList sounds =
        folder.entryList({QStringLiteral("*.mp3"), QStringLiteral("*.wav")}, QDir::Files | QDir::Hidden);
    // Every other sound is deleted before the copy, so the folder ends up holding only the chosen
    // one. A failed delete throws before any copying, and files already deleted stay deleted.
    for (const QString &name : sounds) {
        if (pickedInPlace && name == picked.fileName())
            continue;
        QFile file(folder.filePath(name));
        if (!file.remove())
            throw IoError(QStringLiteral("Cannot delete \"%1\": %2").arg(file.fileName(), file.errorString()));
    }
    if (!pickedInPlace) {
        // Owner-only and never through a link standing at the target, like every file of the settings folder.
        CopyFileReplacing(picked.absoluteFilePath(), target);
    }
    // Written last, so a throw from a delete or from the copy leaves "SoundFile" unchanged.
    Write(store, Keys::SoundFile, picked.fileName());
}

} // namespace SoundFileChoice
