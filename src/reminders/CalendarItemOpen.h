#pragma once
#include <QString>
#include <QUrl>

#include <functional>

// What "Open File/Folder/URL" on a calendar event opens, and how.
struct OpenTarget
{
    enum class Kind { None, TextEditor, Url, Path };
    Kind kind = Kind::None;
    QString path; // TextEditor, Path: the stored copy in the working folder
    QUrl url;     // Url: the caption as a web or mailto: address
};

// Only an item of its own kind has the menu: plain text (0) and HTML (5) events have none.
bool CalendarEventHasMenu(int contentType);

// The rules, for an event's caption C and P = working folder + C: P is a text file and C's extension has
// no registered open command: the text editor; else C (lower-cased) is a web address: C; else C is an
// e-mail address: "mailto:" + C; else P with its default application. A caption that would name a path
// outside the working folder opens nothing.
OpenTarget CalendarOpenTarget(const QString &workingFolder, const QString &caption,
                              const std::function<bool(const QString &path)> &isTextFile,
                              const std::function<bool(const QString &fileName)> &hasOpenCommand);

// The desktop's side of opening: replaceable in tests.
struct ItemOpener
{
    std::function<bool(const QString &path)> isTextFile;
    std::function<bool(const QString &fileName)> hasOpenCommand;
    std::function<void(const QString &path)> openInTextEditor;
    std::function<void(const QUrl &url)> openUrl;

    // The preview's text test, the desktop's default applications and text editor, QDesktopServices.
    static ItemOpener system();
};

// Opens what CalendarOpenTarget chooses. A missing stored copy fails in the desktop without a message.
void OpenCalendarItem(const QString &workingFolder, const QString &caption, const ItemOpener &opener);
