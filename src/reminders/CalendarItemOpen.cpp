/*
 * Decides what "Open File/Folder/URL" opens for an event's caption and launches it.
 * CalendarOpenTarget picks the target from the caption and two injected tests. OpenCalendarItem
 * hands that target to the opener's launch functions. ItemOpener::system wires the four functions
 * to the preview's text test, xdg-mime, the first installed editor and QDesktopServices.
 */
#include "reminders/CalendarItemOpen.h"

#include "capture/TextItems.h"
#include "core/Errors.h"
#include "preview/TextFileTest.h"

#include <QDesktopServices>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

bool CalendarEventHasMenu(int contentType)
{
    return contentType != 0 && contentType != 5;
}

namespace {
// A stored copy is named after its caption: a caption that is no plain file name names no stored copy.
bool namesStoredCopy(const QString &caption)
{
    // Rejects empty, "." and "..", any '/' and NUL, so the caption can only be a single entry
    // directly inside the working folder.
    return !caption.isEmpty() && caption != QLatin1String(".") && caption != QLatin1String("..")
           && !caption.contains(QLatin1Char('/')) && !caption.contains(QChar(0));
}
}

OpenTarget CalendarOpenTarget(const QString &workingFolder, const QString &caption,
                              const std::function<bool(const QString &)> &isTextFile,
                              const std::function<bool(const QString &)> &hasOpenCommand)
{
    OpenTarget target;
    // Plain concatenation: no separator is added between the folder and the caption.
    const QString path = workingFolder + caption;
    const bool storedCopy = namesStoredCopy(caption);
    // Branch order sets priority. A stored text copy with no registered open command wins over
    // reading the caption as an address. A caption holding '/' fails namesStoredCopy, so it skips
    // both stored-copy branches.
    if (storedCopy && isTextFile(path) && !hasOpenCommand(caption)) {
        target.kind = OpenTarget::Kind::TextEditor;
        target.path = path;
    } else if (IsURL(caption.toLower())) {
        target.kind = OpenTarget::Kind::Url;
        target.url = QUrl::fromUserInput(caption);
    } else if (IsEmailAddress(caption)) {
        target.kind = OpenTarget::Kind::Url;
        target.url = QUrl(QStringLiteral("mailto:") + caption);
    } else if (storedCopy) {
        target.kind = OpenTarget::Kind::Path;
        target.path = path;
    }
    return target;
}

namespace {
bool textFile(const QString &path)
{
    try {
        return IsTextFile(path);
    } catch (const IoError &) {
        return false; // missing or unreadable: not a text file
    }
}

// The desktop's default application for the file name's type; none when it has no registered one.
bool defaultApplicationFor(const QString &fileName)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (tool.isEmpty())
        return false;
    // MatchExtension judges by the name alone, so the file need not exist.
    const QString type = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension).name();
    QProcess query;
    query.start(tool, {QStringLiteral("query"), QStringLiteral("default"), type});
    // Waits at most 3 seconds. On timeout the process is killed and reaped, and the name counts as
    // having no open command.
    if (!query.waitForFinished(3000)) {
        query.kill();
        query.waitForFinished();
        return false;
    }
    return !query.readAllStandardOutput().trimmed().isEmpty();
}

void textEditor(const QString &path)
{
    static const char *const editors[] = {"gnome-text-editor", "gedit", "kate", "kwrite", "mousepad",
                                          "pluma", "xed", "featherpad", "leafpad", "geany"};
    // The first editor found on PATH wins, in the array's order; it is started detached, so it
    // outlives this call.
    for (const char *name : editors) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!program.isEmpty()) {
            QProcess::startDetached(program, {path});
            return;
        }
    }
    // With none installed, the file goes to the desktop's default handler instead.
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
}

ItemOpener ItemOpener::system()
{
    return {textFile, defaultApplicationFor, textEditor, [](const QUrl &url) { QDesktopServices::openUrl(url); }};
}

void OpenCalendarItem(const QString &workingFolder, const QString &caption, const ItemOpener &opener)
{
    const OpenTarget target = CalendarOpenTarget(workingFolder, caption, opener.isTextFile, opener.hasOpenCommand);
    switch (target.kind) {
    case OpenTarget::Kind::TextEditor:
        opener.openInTextEditor(target.path);
        break;
    case OpenTarget::Kind::Url:
        opener.openUrl(target.url);
        break;
    case OpenTarget::Kind::Path:
        // A stored copy is opened as a file URL, so the desktop's default application for its type
        // runs.
        opener.openUrl(QUrl::fromLocalFile(target.path));
        break;
    case OpenTarget::Kind::None:
        break;
    }
}
