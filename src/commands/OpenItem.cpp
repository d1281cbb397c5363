/*
 * Decides how an item is opened outside the program and starts it through the desktop launcher.
 * ChooseOpenWay tries these ways in order: a text file with no registered application goes to the
 * text editor, then a web address, then an e-mail address, then an existing stored copy.
 * OpenItemOutside first prepares the stored copy to get its folder, then carries out the choice.
 */
#include "OpenItem.h"

#include "StoredCopy.h"
#include "TextEditorCommand.h"
#include "capture/TextItems.h"
#include "core/Errors.h"
#include "core/repository/ItemTable.h"
#include "platform/DesktopLauncher.h"
#include "preview/TextFileTest.h"

#include <QFileInfo>
#include <QMimeDatabase>

namespace {
bool isTextFile(const QString &path)
{
    // Only regular files are tested, and a read error in the text test counts as not text, so no
    // IoError leaves ChooseOpenWay.
    if (!QFileInfo(path).isFile())
        return false;
    try {
        return IsTextFile(path);
    } catch (const IoError &) {
        return false;
    }
}

// The stand-in for a registered open command of the file's extension.
bool hasDefaultApplication(IDesktopLauncher &launcher, const QString &path)
{
    // The MIME type comes from the extension alone; the file's content is not read here.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    return !launcher.defaultApplication(type.name()).isEmpty();
}
}

OpenChoice ChooseOpenWay(IDesktopLauncher &launcher, const ItemRecord &item, const QString &baseFolder)
{
    const QString caption = item.values[fCaption].toString();
    const QString path = baseFolder + caption;
    const bool plainName = IsStoredCopyName(caption);
    // An empty editor command falls through to the other ways below.
    if (plainName && isTextFile(path) && !hasDefaultApplication(launcher, path)) {
        const QStringList command = TextEditorCommand(launcher, path);
        if (!command.isEmpty())
            return {OpenChoice::Way::TextEditor, path, command};
    }
    // The URL test sees the caption in lower case, while the target keeps the caption's own case.
    if (IsURL(caption.toLower())) {
        const bool schemeless = caption.startsWith(QLatin1String("www."), Qt::CaseInsensitive);
        return {OpenChoice::Way::Default, schemeless ? QStringLiteral("http://") + caption : caption, {}};
    }
    if (IsEmailAddress(caption))
        return {OpenChoice::Way::Default, QStringLiteral("mailto:") + caption, {}};
    if (plainName && QFileInfo::exists(path))
        return {OpenChoice::Way::Default, path, {}};
    return {};
}

void OpenItemOutside(SharedState &state, IDesktopLauncher &launcher, const ItemRecord &item)
{
    const OpenChoice choice = ChooseOpenWay(launcher, item, PrepareStoredCopy(state, item));
    switch (choice.way) {
    case OpenChoice::Way::TextEditor:
        // The first element is the program and the rest are its arguments; TextEditor is only
        // chosen with a non-empty command.
        launcher.startProgram(choice.command.first(), choice.command.mid(1));
        break;
    case OpenChoice::Way::Default:
        launcher.openWithDefault(choice.target);
        break;
    case OpenChoice::Way::Nothing:
        break;
    }
}
