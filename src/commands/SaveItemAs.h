#pragma once
#include <QByteArray>
#include <QString>

class ICommandDialogs;
struct ItemRecord;
struct SharedState;

enum class SaveAsResult {
    Saved,     // written; the status line says so
    Cancelled, // a dialog or the overwrite question was answered No or Cancel
    Refused,   // the target lies in the program's own working folder or would hold it; a message said so
};

// Save as for one item. A folder item: a folder is chosen, the stored folder (unpacked while zipped) is
// copied whole into it under the item's name after "Folder exists, overwrite?" (Yes deletes the old one).
// Any other item: the save dialog proposes ProposeSaveName; "File exists, overwrite?" guards an existing
// file; plain text is written exactly as stored, in UTF-8, HTML as its page, rich text as its stored RTF
// (or as its plain text when the chosen name does not end in ".rtf"), a URL or e-mail address as a
// desktop link file (".desktop" added unless the name ends so), a file or picture as a copy of its stored
// file. Every file is written whole and atomically. Throws IoError when the stored copy is missing or a
// write fails; the target then stays as it was (a folder deleted after Yes stays deleted).
SaveAsResult SaveItemAs(SharedState &state, ICommandDialogs &dialogs, const ItemRecord &item);

// A freedesktop.org link file (Type=Link) named name that points at url.
QByteArray DesktopLinkFile(const QString &name, const QString &url);
