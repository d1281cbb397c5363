#pragma once
#include <QByteArray>
#include <QString>

struct ItemRecord;
struct SharedState;

// Copy back: puts a stored item on the clipboard again, in the formats of its kind (see CopyBackFormats.h).
// The content comes from the item itself (its text, or its stored copy in the working folder), never from
// a view. HTML, rich text, pictures and files are written as the program's own content (CopyFromWithinGuard);
// text is recognised by the watcher's duplicate test. The watcher then marks the item as used; copy back
// itself changes nothing in the repository.

enum class CopyBackResult {
    Copied,        // the clipboard holds the item now
    NothingToCopy, // its stored file or folder is missing: the clipboard is unchanged
    Cancelled,     // the user cancelled the image-or-file question: the clipboard is unchanged
};

// Copies the item with that ID back and makes it the capture's item, so that the watcher's pass over the new
// clipboard content marks this item as used. quickAccess: on behalf of the hot-key menu or the sidebar (a
// picture then goes as a file when a file manager is in front, without asking). A picture that cannot be
// loaded and a failing copy out of a zipped copy throw IoError; the clipboard is then unchanged.
CopyBackResult CopyItemToClipboard(SharedState &state, int itemId, bool quickAccess = false);

// Puts the item's stored file or folder (a folder for kind 2, a file otherwise) on the clipboard as a file
// list; when it is missing nothing is written and the result is false. A zipped copy is unpacked into the
// unzip folder first, which is emptied for it. Throws IoError when unpacking fails.
bool CopyItemAsFileDrop(SharedState &state, const ItemRecord &item);
// Writes HTML (UTF-8, may be empty) and its plain text as the program's own content.
void PutHtmlOnClipboard(SharedState &state, const QString &plainText, const QByteArray &htmlUtf8);

// The plain text that goes with a rich-text item: the text of its RTF (paragraphs on lines of their own),
// or its caption when the stored bytes are not readable RTF.
QString RichTextPlainText(const ItemRecord &item);
// The plain text of an HTML fragment (UTF-8) as a browser renders it: block elements on lines of their own,
// runs of blanks collapsed.
QString HtmlPlainText(const QByteArray &htmlUtf8);

// The lower-cased executable name (no folder) of the process owning the active window; empty when there is
// no active window or its process cannot be found.
QString ForegroundProcessName(SharedState &state);
// True for the executable names of the common file managers (nautilus, dolphin, thunar...).
bool IsFileManagerProcess(const QString &name);
