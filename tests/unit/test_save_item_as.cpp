/*
 * Tests SaveItemAs, which asks the dialogs for a target file or folder and writes an item there in
 * a form that depends on its content type. It returns Saved, Cancelled or Refused, or throws
 * IoError. Each test sets the fake dialog's saveAnswer or folderAnswer and queues the prompts'
 * answers before the call. It then reads the written files back from a temporary folder. TestState
 * supplies the working and settings folders and records prompts, so checks on questions and status
 * texts look at the last recorded entry. Stored copies are placed in the working folder, and some
 * are zipped after ZipFolder is switched on.
 */
#include "FakeCommandDialogs.h"
#include "TestState.h"

#include "core/storedcopies/FileCopy.h"
#include "commands/SaveItemAs.h"
#include "core/Errors.h"
#include "core/files/FileHelpers.h"
#include "core/settings/SettingsKeys.h"
#include "core/text/RtfPlainText.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// Builds a record of the given kind; when content is empty the caption doubles as the content, so
// link items can be made from one string.
ItemRecord item(int kind, const QString &caption, const QString &content = QString())
{
    ItemRecord r;
    r.values[fContentType] = kind;
    r.values[fCaption] = caption;
    r.values[fTheContent] = content.isEmpty() ? caption : content;
    return r;
}

// Gives "<missing>" instead of empty bytes when the file cannot be opened, so a missing file never
// equals an expected empty content.
QByteArray read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
}

class SaveItemAsTest : public ::testing::Test
{
protected:
    TestState t;
    FakeCommandDialogs dialogs;
    // Save targets go here; saves into it succeed in the tests below, unlike targets tied to the
    // working folder.
    QTemporaryDir outside;
    QString out(const QString &name) const { return outside.path() + QLatin1Char('/') + name; }
};

TEST_F(SaveItemAsTest, WritesEachKindOfText)
{
    // Rich text with a Unicode escape and two paragraphs: saved as .rtf it is written unchanged,
    // saved as .txt only its plain text is written.
    const QString rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Gr\\u252?n\\par zwei\\par}";
    const QString html = "Version:0.9\r\nStartHTML:-1\r\nEndHTML:-1\r\n<html><body><b>Fett</b></body></html>\r\n";
    // Each case gives the item, the name the dialog answers with, the name actually written and
    // its expected bytes; an empty chosen name stands for a cancelled dialog.
    struct Case
    {
        ItemRecord item;
        QString chosen;
        QString written;
        QByteArray expected;
    };
    // The e-mail case answers with a name without suffix and the file is written with .desktop
    // appended; e-mail link files get a mailto: URL, web addresses keep theirs.
    const Case cases[] = {
        {item(0, "Grüße", "Grüße\r\nzweite Zeile\r\n"), "text.txt", "text.txt", "Grüße\r\nzweite Zeile\r\n"},
        {item(6, "Grün", rtf), "rich.rtf", "rich.rtf", rtf.toUtf8()},
        {item(6, "Grün", rtf), "rich.txt", "rich.txt", "Grün\nzwei"}, // its text, lines ended by LF
        {item(4, "john@example.com"), "john", "john.desktop",
         "[Desktop Entry]\nVersion=1.0\nType=Link\nName=john@example.com\nURL=mailto:john@example.com\nIcon=text-html\n"},
        {item(4, "https://example.com/x"), "site.desktop", "site.desktop",
         "[Desktop Entry]\nVersion=1.0\nType=Link\nName=https://example.com/x\nURL=https://example.com/x\nIcon=text-html\n"},
        {item(4, "www.example.com"), "", "", ""}, // cancelled
    };
    for (const Case &c : cases) {
        // An empty chosen name becomes a null answer, which SaveItemAs reports as Cancelled
        // without writing.
        dialogs.saveAnswer = c.chosen.isEmpty() ? QString() : out(c.chosen);
        const SaveAsResult result = SaveItemAs(t.state, dialogs, c.item);
        if (c.chosen.isEmpty()) {
            EXPECT_EQ(result, SaveAsResult::Cancelled);
            continue;
        }
        EXPECT_EQ(result, SaveAsResult::Saved) << c.chosen.toStdString();
        EXPECT_EQ(read(out(c.written)), c.expected) << c.chosen.toStdString();
    }
    // Checked after the loop: the cancelled last case leaves the message of the earlier save as
    // the latest status text.
    EXPECT_EQ(t.prompts.statusTexts.last(), "The item was saved successfully");
    // The HTML item is saved as its page, in UTF-8.
    dialogs.saveAnswer = out("page.html");
    // The header lines before the page are part of the content; the test only requires the saved
    // file to contain the markup.
    ASSERT_EQ(SaveItemAs(t.state, dialogs, item(5, "Fett", html)), SaveAsResult::Saved);
    EXPECT_TRUE(read(out("page.html")).contains("<b>Fett</b>"));
    // The name and suffix the dialog was offered before answering; for HTML items they are fixed,
    // not taken from the caption.
    EXPECT_EQ(dialogs.proposedName, "Clipboard.html");
    EXPECT_EQ(dialogs.proposedSuffix, "html");
}

TEST_F(SaveItemAsTest, CopiesStoredFilesPlainOrZippedAndAsksBeforeOverwriting)
{
    const QString w = t.folders().working;
    // The explicit length 22 keeps the bytes after the embedded zero, which a plain C string would
    // cut off.
    const QByteArray bytes("\x89PNG\r\n\x1a\n binary \x00 bytes", 22);
    t.writeFile(w + "shot.png", bytes);
    dialogs.saveAnswer = out("copy.png");
    // Kind 7 items name a file stored in the working folder by their caption; the copy must match
    // byte for byte.
    ASSERT_EQ(SaveItemAs(t.state, dialogs, item(7, "shot.png")), SaveAsResult::Saved);
    EXPECT_EQ(read(out("copy.png")), bytes);
    EXPECT_EQ(dialogs.proposedName, "shot.png");
    EXPECT_EQ(dialogs.proposedSuffix, "png");

    // The file exists now: No keeps it, Yes replaces it.
    t.writeFile(out("copy.png"), "older");
    // With the target present SaveItemAs asks first; the queued No makes the result Cancelled and
    // the older content stays.
    t.prompts.answers = {IPrompts::Button::No};
    EXPECT_EQ(SaveItemAs(t.state, dialogs, item(7, "shot.png")), SaveAsResult::Cancelled);
    EXPECT_EQ(read(out("copy.png")), "older");
    EXPECT_EQ(t.prompts.questions.last(), "File exists, overwrite?");

    // With ZipFolder on, ZipItemFile stores the file zipped, and saving unpacks it so the target
    // again holds the original bytes.
    Write(t.settings(), Keys::ZipFolder, true);
    ZipItemFile(w + "shot.png", w);
    t.prompts.answers = {IPrompts::Button::Yes};
    ASSERT_EQ(SaveItemAs(t.state, dialogs, item(7, "shot.png")), SaveAsResult::Saved);
    EXPECT_EQ(read(out("copy.png")), bytes);

    // A missing stored copy is an error, and the target stays as it was.
    t.prompts.answers = {IPrompts::Button::Yes};
    // Even with Yes queued, a caption naming no stored copy throws IoError and the existing target
    // keeps its bytes.
    EXPECT_THROW(SaveItemAs(t.state, dialogs, item(7, "gone.png")), IoError);
    EXPECT_EQ(read(out("copy.png")), bytes);
}

TEST_F(SaveItemAsTest, CopiesFoldersWholeAfterTheQuestion)
{
    const QString w = t.folders().working;
    t.writeFile(w + "Photos/a.txt", "a");
    t.writeFile(w + "Photos/sub/b.txt", "b");
    // Folder items use folderAnswer as the parent; the item's folder is created inside it under
    // its caption.
    dialogs.folderAnswer = outside.path();
    ASSERT_EQ(SaveItemAs(t.state, dialogs, item(2, "Photos")), SaveAsResult::Saved);
    EXPECT_EQ(read(out("Photos/sub/b.txt")), "b");

    // A file that is not in the stored folder lets the test tell a merge from a replacement.
    t.writeFile(out("Photos/stale.txt"), "old");
    t.prompts.answers = {IPrompts::Button::No};
    EXPECT_EQ(SaveItemAs(t.state, dialogs, item(2, "Photos")), SaveAsResult::Cancelled);
    // No keeps the existing folder, stray file included.
    EXPECT_EQ(t.prompts.questions.last(), "Folder exists, overwrite?");
    EXPECT_TRUE(QFileInfo::exists(out("Photos/stale.txt")));

    t.prompts.answers = {IPrompts::Button::Yes};
    ASSERT_EQ(SaveItemAs(t.state, dialogs, item(2, "Photos")), SaveAsResult::Saved);
    EXPECT_FALSE(QFileInfo::exists(out("Photos/stale.txt"))) << "the old folder was replaced whole";
    EXPECT_EQ(read(out("Photos/a.txt")), "a");

    // Zipped: the stored archive is unpacked and copied.
    Write(t.settings(), Keys::ZipFolder, true);
    t.writeFile(w + "Zipped/z/z.txt", "z");
    // The zipped folder is stored as its caption plus -Folder.zip; emptying the plain folder means
    // the saved files can only come from the archive.
    ZipFolderContents(w + "Zipped/", w + "Zipped-Folder.zip");
    ClearFolder(w + "Zipped/", true);
    ASSERT_EQ(SaveItemAs(t.state, dialogs, item(2, "Zipped")), SaveAsResult::Saved);
    EXPECT_EQ(read(out("Zipped/z/z.txt")), "z");
}

TEST_F(SaveItemAsTest, NeverWritesIntoTheWorkingFolderOrReplacesWhatHoldsIt)
{
    const QString w = t.folders().working;
    t.writeFile(w + "shot.png", "png");
    t.writeFile(w + "Photos/a.txt", "a");
    t.addRecord("x", 0, t.clock);

    // Over the item's own stored copy, or next to the repository.
    for (const QString &target : {w + "shot.png", t.folders().settings + "ClipboardContainer.stm", w + "sub/new.png"}) {
        // Each target is refused even with Yes queued: the item's own stored copy, the repository
        // file in the settings folder, and a new path under the working folder.
        dialogs.saveAnswer = target;
        t.prompts.answers = {IPrompts::Button::Yes};
        EXPECT_EQ(SaveItemAs(t.state, dialogs, item(7, "shot.png")), SaveAsResult::Refused) << target.toStdString();
    }
    EXPECT_EQ(read(w + "shot.png"), "png");
    // A link outside that points at a stored copy.
    ASSERT_TRUE(QFile::link(w + "shot.png", out("link.png")));
    dialogs.saveAnswer = out("link.png");
    t.prompts.answers = {IPrompts::Button::Yes};
    EXPECT_EQ(SaveItemAs(t.state, dialogs, item(0, "text", "new text\r\n")), SaveAsResult::Refused);
    EXPECT_EQ(read(w + "shot.png"), "png");
    QFile::remove(out("link.png"));

    // A folder item named like a folder that holds the working folder: replacing it would delete everything.
    const QString programFolder = QDir(w).absoluteFilePath("..");
    const QString programName = QFileInfo(QDir::cleanPath(programFolder)).fileName();
    dialogs.folderAnswer = QFileInfo(QDir::cleanPath(programFolder)).absolutePath();
    t.prompts.answers = {IPrompts::Button::Yes};
    // Gives the item a stored folder of that name, so the refusal is what stops the save.
    t.writeFile(w + programName + "/f.txt", "f");
    EXPECT_EQ(SaveItemAs(t.state, dialogs, item(2, programName)), SaveAsResult::Refused);
    EXPECT_TRUE(QFileInfo::exists(t.folders().settings));
    // Into the working folder itself.
    dialogs.folderAnswer = w;
    EXPECT_EQ(SaveItemAs(t.state, dialogs, item(2, "Photos")), SaveAsResult::Refused);
    EXPECT_EQ(read(w + "Photos/a.txt"), "a");
    EXPECT_FALSE(t.prompts.messages.isEmpty());

    // Captions that are no file name have no stored copy to save.
    for (const QString &caption : {QStringLiteral(".."), QStringLiteral(""), QStringLiteral("/")}) {
        // Captions "..", empty and "/" throw IoError for both folder and file items, and nothing
        // lands in the target folder.
        dialogs.folderAnswer = outside.path();
        EXPECT_THROW(SaveItemAs(t.state, dialogs, item(2, caption)), IoError);
        EXPECT_THROW(SaveItemAs(t.state, dialogs, item(7, caption)), IoError);
    }
    EXPECT_TRUE(QDir(outside.path()).isEmpty());
}

TEST(DesktopLinkFile, ValuesCannotAddKeysOrGroups)
{
    // The name value embeds line breaks and a group header, the URL a backslash and CR LF; each
    // must stay inside its own line.
    const QByteArray link = DesktopLinkFile("x\n[Desktop Entry]\nType=Application\nExec=rm -rf ~", "https://e.com/\\path\r\n");
    const QList<QByteArray> lines = link.split('\n');
    // Seven parts from split: six key lines plus the empty piece after the final line break, so no
    // line was injected.
    EXPECT_EQ(lines.size(), 7) << link.constData(); // six lines and the final line break
    EXPECT_EQ(lines[0], "[Desktop Entry]");
    EXPECT_EQ(lines[2], "Type=Link");
    // Line breaks in values are written as backslash and n, so the embedded group header stays
    // part of the Name value.
    EXPECT_EQ(lines[3], "Name=x\\n[Desktop Entry]\\nType=Application\\nExec=rm -rf ~");
    // Backslashes are doubled and CR becomes backslash r, so the escaping cannot be read back as a
    // real break.
    EXPECT_EQ(lines[4], "URL=https://e.com/\\\\path\\r\\n");
}
