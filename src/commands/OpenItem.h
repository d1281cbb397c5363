#pragma once
#include <QString>
#include <QStringList>

class IDesktopLauncher;
struct ItemRecord;
struct SharedState;

// How an item is opened outside the program.
struct OpenChoice
{
    enum class Way {
        Nothing,     // no stored copy and no address
        TextEditor,  // a text file no application is registered for: command is the editor's
        Default,     // target (a file, folder or address) with the desktop's default application
    };
    Way way = Way::Nothing;
    QString target;
    QStringList command; // TextEditor: the program and its arguments
};

// The choice for an item other than plain or rich text, its stored copy in baseFolder: a text file (the
// preview's text test) whose extension's MIME type has no default application opens in the text editor;
// otherwise a caption that is a web address opens in the browser ("www." ones as "http://"), an e-mail
// address as "mailto:", anything else as baseFolder + caption. Throws nothing.
OpenChoice ChooseOpenWay(IDesktopLauncher &launcher, const ItemRecord &item, const QString &baseFolder);

// Opens the item outside the program: its zipped copy is unpacked first (PrepareStoredCopy), then the
// choice above is started. Results of the started program are not checked. Throws IoError when unpacking
// fails.
void OpenItemOutside(SharedState &state, IDesktopLauncher &launcher, const ItemRecord &item);
