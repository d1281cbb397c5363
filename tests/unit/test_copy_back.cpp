/*
 * Tests that CopyItemToClipboard puts each kind of stored item back on the clipboard in the right
 * formats, and that it leaves the clipboard untouched on missing copies and errors. The
 * CopyBackTest fixture routes clipboard writes into a FakeClipboard and adds items through
 * TestState. Its helpers read back the written formats and the ownClipboardWrite mark. Copy back
 * sets this mark for writes the watcher must not store as new items. The tests cover text and
 * address items and their Save As output, then HTML and RTF. They go on to files and folders,
 * stored plainly or zipped and unpacked into the unzip folder, and pictures sent as an image or a
 * file. They end with the mark's guard and a watcher pass over each copied-back kind.
 */
#include "FakeClipboard.h"
#include "FakeCommandDialogs.h"
#include "TestState.h"

#include "capture/ClipboardWatcher.h"
#include "core/storedcopies/FileCopy.h"
#include "capture/FileItems.h"
#include "capture/ImageItems.h"
#include "commands/SaveItemAs.h"
#include "core/CopyFromWithinGuard.h"
#include "core/Errors.h"
#include "core/files/FileHelpers.h"
#include "core/settings/SettingsKeys.h"
#include "core/text/TextLines.h"
#include "items/CopyBack.h"
#include "items/CopyBackFormats.h"
#include "core/text/HtmlClipboardBlock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {
const QString kText = QStringLiteral("text/plain");
const QString kHtml = QStringLiteral("text/html");
const QString kUriList = QStringLiteral("text/uri-list");
// The exact wording asked when the settings leave open whether a picture goes as an image or as a
// file. Tests compare the recorded questions to it.
const QString kQuestion = QStringLiteral(
    "Click \"Yes\" to copy the image, \"No\" to copy the file or \"Cancel\" to cancel the operation");
using B = IPrompts::Button;

// Returns an empty array when the file cannot be opened, so a missing file compares equal to an
// empty expectation.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A small picture: the left three columns red, the rest white. Its shape still compares equal
// after a JPEG round trip, through storedPicture.
QImage testPicture()
{
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 4; ++y)
            image.setPixel(x, y, qRgb(200, 20, 30));
    return image;
}
}

class CopyBackTest : public ::testing::Test
{
protected:
    TestState t;
    FakeClipboard clip;

    // Every copy back in the fixture writes to clip, so the tests can inspect exactly what was
    // written.
    void SetUp() override { t.state.clipboard = &clip; }

    // Appends an item and returns its stored row.
    int add(const QString &caption, int kind, const QString &content = QString())
    {
        // The item is dated one day before the test clock. Being appended last, its row is the
        // current count minus one.
        t.addRecord(caption, kind, t.clock.addDays(-1), false, content);
        return t.table().storedCount() - 1;
    }
    QString working() const { return t.folders().working; }
    QString unzip() const { return t.folders().unzip; }
    QByteArray written(const QString &mime) const { return clip.written ? clip.written->data(mime) : QByteArray(); }
    QStringList formats() const { return clip.written ? clip.written->formats() : QStringList(); }
    // Builds an encoded file URL, the form both file-list formats carry.
    QByteArray fileList(const QString &path) const { return QUrl::fromLocalFile(path).toEncoded(); }
    void expectFileList(const QString &path)
    {
        ASSERT_TRUE(clip.written);
        // A file list is written in exactly two formats. The URI list ends its line with CR LF,
        // and the GNOME format starts with "copy" and a line end.
        EXPECT_EQ(formats(), QStringList({kUriList, kGnomeCopiedFilesMime}));
        EXPECT_EQ(written(kUriList), fileList(path) + "\r\n");
        EXPECT_EQ(written(kGnomeCopiedFilesMime), "copy\n" + fileList(path));
        // A file list is the program's own write, so the mark is left for the watcher.
        EXPECT_TRUE(t.state.ownClipboardWrite.pending());
    }
    void expectUnchanged()
    {
        // Nothing was written at all and no mark was set: the state the error and nothing-to-copy
        // paths must leave.
        EXPECT_EQ(clip.writes, 0);
        EXPECT_FALSE(clip.written);
        EXPECT_FALSE(t.state.ownClipboardWrite.pending());
    }
    // A picture stored as the watcher stores one: image1.jpg in the working folder, zipped or not.
    // Copies back the item at a stored row, by its ID.
    CopyBackResult copyBack(int row, bool quickAccess = false)
    {
        // Copy back works by item ID, so the row is turned into its stored ID first.
        return CopyItemToClipboard(t.state, t.table().storedRecord(row).values[fID].toInt(), quickAccess);
    }
    int storePicture(bool zipped)
    {
        t.writeFile(working() + QStringLiteral("image1.jpg"), EncodeJpeg(testPicture()));
        // When zipped, the plain file is replaced by its zip in the working folder.
        if (zipped)
            ZipItemFile(working() + QStringLiteral("image1.jpg"), working());
        return add(QStringLiteral("image1.jpg"), 7);
    }
    // Decodes the same JPEG bytes that were stored and converts them like writtenPicture does. A
    // lossy picture can then be compared pixel for pixel.
    QImage storedPicture()
    {
        QImage image;
        image.loadFromData(EncodeJpeg(testPicture()));
        return image.convertToFormat(QImage::Format_RGB32);
    }
    QImage writtenPicture() const
    {
        // Gives an empty image when nothing was written, so a missing write fails the comparison.
        return clip.written ? qvariant_cast<QImage>(clip.written->imageData()).convertToFormat(QImage::Format_RGB32)
                            : QImage();
    }
};

// --- text, URL and e-mail address items

struct TextCase
{
    const char *name;
    int kind;
    QString caption;
    QString content;
    QByteArray expected; // what both plain-text targets hold, and what Save As writes for a text
};

// A text goes back, and is saved, byte for byte as it was copied: blanks and tabs at both ends, its own
// line ends (LF or CR LF, a last one or none), nothing added. Only an item that is one address and nothing
// else gives the bare address.
TEST_F(CopyBackTest, TextGoesBackAndIsSavedExactlyAsStored)
{
    // An existing absolute folder is used as a first line, to show that such a line does not make
    // the text go as a path.
    const QString folder = QDir(t.folders().program).absolutePath();
    const TextCase cases[] = {
        {"no final line end", 0, QStringLiteral("hello world"), QStringLiteral("hello world"), "hello world"},
        {"blanks and tabs at both ends", 0, QStringLiteral("  indented\tline "), QStringLiteral("  indented\tline "),
         "  indented\tline "},
        {"LF kept, none added", 0, QStringLiteral("ls -l"), QStringLiteral("ls -l\nwc\n"), "ls -l\nwc\n"},
        {"CR LF kept", 0, QStringLiteral("Hello"), QStringLiteral("Hello\r\n  indented\r\n"), "Hello\r\n  indented\r\n"},
        {"mixed, blank lines", 0, QStringLiteral("a"), QStringLiteral("a\n\n\tb\r\n\n"), "a\n\n\tb\r\n\n"},
        {"non-ASCII", 0, QStringLiteral("Caf\u00e9 \u2713"), QStringLiteral("Caf\u00e9 \u2713\n\U0001F600 Gr\u00fc\u00dfe"),
         "Caf\xc3\xa9 \xe2\x9c\x93\n\xf0\x9f\x98\x80 Gr\xc3\xbc\xc3\x9f" "e"},
        // Texts whose first line is an address or a folder go whole, not as that line.
        {"www. first line", 0, QStringLiteral("WWW.example.org"), QStringLiteral("WWW.example.org\nmore"),
         "WWW.example.org\nmore"},
        {"existing folder first line", 0, folder, folder + QStringLiteral("\nlisting"), folder.toUtf8() + "\nlisting"},
        {"URL item of two lines", 4, QStringLiteral("https://example.org/"),
         QStringLiteral("https://example.org/\nsee this page\n"), "https://example.org/\nsee this page\n"},
        {"URL", 4, QStringLiteral("https://example.org/a?b=1"), QStringLiteral("https://example.org/a?b=1"),
         "https://example.org/a?b=1"},
        {"URL with the line end of an older store", 4, QStringLiteral("https://example.org/"),
         QStringLiteral("https://example.org/\r\n"), "https://example.org/"},
        {"e-mail address", 4, QStringLiteral("Ann <ann@example.org>"), QStringLiteral("Ann <ann@example.org>\n"),
         "Ann <ann@example.org>"},
    };
    FakeCommandDialogs dialogs;
    QTemporaryDir outside;
    for (const TextCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the last write means a case that writes nothing cannot pass on the previous
        // case's data.
        clip.written.reset();
        const int row = add(c.caption, c.kind, c.content);
        EXPECT_EQ(copyBack(row), CopyBackResult::Copied);
        ASSERT_TRUE(clip.written);
        // Text goes in exactly two formats, and both hold the same bytes.
        EXPECT_EQ(formats(), QStringList({kText, kUtf8TextMime}));
        EXPECT_EQ(written(kText), c.expected);
        EXPECT_EQ(written(kUtf8TextMime), c.expected);
        EXPECT_FALSE(t.state.ownClipboardWrite.pending()) << "text is recognised by the duplicate test";
        // Copy back makes the copied item the current capture item.
        EXPECT_EQ(t.table().storedRowOfId(t.state.capture.itemId), row);
        if (c.kind != 0)
            continue; // an address is saved as a link file
        dialogs.saveAnswer = outside.filePath(QStringLiteral("saved.txt"));
        // A file left by the previous case is removed, so the comparison reads this case's save
        // only.
        QFile::remove(dialogs.saveAnswer);
        ASSERT_EQ(SaveItemAs(t.state, dialogs, t.table().storedRecord(row)), SaveAsResult::Saved);
        EXPECT_EQ(readAll(dialogs.saveAnswer), c.expected);
    }
}

// --- HTML and rich text

TEST_F(CopyBackTest, HtmlGoesBackAsItsFragmentItsHtmlFormatBlockAndItsText)
{
    struct HtmlCase
    {
        const char *name;
        QString captured;
        HtmlFormatOptions options;
        QByteArray fragment;
        QString plainText;
    };
    // A page copied from a browser carries a source URL. The bare fragment case uses default
    // options.
    HtmlFormatOptions withSource;
    withSource.sourceUrl = QStringLiteral("https://example.org/page");
    const HtmlCase cases[] = {
        {"bare fragment", QStringLiteral("<p>Caf\u00e9 <b>bold</b></p>\n<p>more</p>"), {},
         "<p>Caf\xc3\xa9 <b>bold</b></p>\r\n<p>more</p>", QStringLiteral("Caf\u00e9 bold\nmore")},
        {"whole page from a browser",
         QStringLiteral("<html><head><title>T</title></head><body><!--StartFragment--><i>x</i> &amp; y"
                        "<!--EndFragment--></body></html>"),
         withSource, "<i>x</i> &amp; y", QStringLiteral("x & y")},
    };
    for (const HtmlCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the mark first makes the pending check show this case's write.
        t.state.ownClipboardWrite.watcherPassDone();
        // The item stores the block built from the captured HTML with its lines normalised, the
        // form copy back reads.
        const QString stored = NormalLines(QString::fromUtf8(BuildHtmlFormatBlock(c.captured, c.options)));
        const int row = add(QStringLiteral("caption"), 5, stored);
        EXPECT_EQ(copyBack(row), CopyBackResult::Copied);
        EXPECT_TRUE(t.state.ownClipboardWrite.pending());
        // Only the fragment goes out as HTML. In the first case its LF becomes CR LF: "</p>\n<p>"
        // comes back as "</p>\r\n<p>".
        EXPECT_EQ(written(kHtml), c.fragment);
        EXPECT_EQ(QString::fromUtf8(written(kText)), c.plainText);
        EXPECT_EQ(QString::fromUtf8(written(kUtf8TextMime)), c.plainText);
        // The block copy back writes: 8-digit offsets, the whole fragment, its byte counts right.
        const QByteArray block = written(kHtmlFormatMime);
        // The block must be exactly the one built from the fragment with the copy-back options.
        EXPECT_EQ(block, BuildHtmlFormatBlock(QString::fromUtf8(c.fragment), HtmlFormatOptions::forCopyBack()));
        const HtmlFormatBlock read = ReadHtmlFormatBlock(block);
        // Equal offsets for the start of the HTML and of the fragment mean nothing precedes the
        // fragment in the block. The HTML runs to the block's last byte.
        EXPECT_EQ(read.startHtml, 97);
        EXPECT_EQ(read.startFragment, 97);
        EXPECT_EQ(read.endHtml, block.size());
        // Read back through the block, the fragment carries one trailing CR LF.
        EXPECT_EQ(read.fragment, c.fragment + "\r\n");
    }
}

TEST_F(CopyBackTest, HtmlItemWithoutReadableBlockGivesAnEmptyTextAlone)
{
    // A content that is not a block gives only the two text formats, with an empty text.
    const int row = add(QStringLiteral("caption"), 5, QStringLiteral("not a block\r\n"));
    EXPECT_EQ(copyBack(row), CopyBackResult::Copied);
    EXPECT_EQ(formats(), QStringList({kText, kUtf8TextMime}));
    EXPECT_EQ(written(kText), QByteArray());
}

TEST_F(CopyBackTest, RichTextGoesBackAsRtfUnderBothNamesWithTheDocumentsText)
{
    const QString rtf = QStringLiteral("{\\rtf1\\ansi First line\\par Caf\\'e9 second}\r\n");
    const int row = add(QStringLiteral("First line"), 6, rtf);
    EXPECT_EQ(copyBack(row), CopyBackResult::Copied);
    EXPECT_TRUE(t.state.ownClipboardWrite.pending());
    // The RTF, trailing CR LF included, goes out unchanged under both MIME names.
    EXPECT_EQ(written(QStringLiteral("text/rtf")), rtf.toUtf8());
    EXPECT_EQ(written(QStringLiteral("application/rtf")), rtf.toUtf8());
    // The plain text is taken from the document: \par becomes a line end and \'e9 becomes é.
    EXPECT_EQ(QString::fromUtf8(written(kText)), QStringLiteral("First line\nCaf\u00e9 second"));
    EXPECT_EQ(QString::fromUtf8(written(kUtf8TextMime)), QStringLiteral("First line\nCaf\u00e9 second"));

    // Bytes that are no RTF at all still give the caption as text.
    t.state.ownClipboardWrite.watcherPassDone();
    const int broken = add(QStringLiteral("Broken"), 6, QStringLiteral("not rtf\r\n"));
    EXPECT_EQ(copyBack(broken), CopyBackResult::Copied);
    // The broken RTF gives its caption, not its bytes, as text.
    EXPECT_EQ(written(kText), "Broken");
}

// --- files and folders

TEST_F(CopyBackTest, FilesAndFoldersGoBackAsFileListsOfTheirStoredCopies)
{
    // Stored copies sit in the working folder under their captions, including a non-ASCII name and
    // a nested folder.
    t.writeFile(working() + QStringLiteral("my report \u00e9.txt"), "report");
    t.writeFile(working() + QStringLiteral("Docs/sub/x.bin"), "x");
    t.writeFile(working() + QStringLiteral("slides.odp"), "slides");
    struct FileCase
    {
        QString caption;
        int kind;
    };
    const FileCase cases[] = {
        {QStringLiteral("my report \u00e9.txt"), 1}, {QStringLiteral("Docs"), 2}, {QStringLiteral("slides.odp"), 12}};
    for (const FileCase &c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        t.state.ownClipboardWrite.watcherPassDone();
        EXPECT_EQ(copyBack(add(c.caption, c.kind)), CopyBackResult::Copied);
        expectFileList(working() + c.caption);
    }
    // The URL is percent-encoded; the name comes back unchanged.
    EXPECT_TRUE(written(kUriList).startsWith("file:///"));
}

TEST_F(CopyBackTest, ZippedCopiesArePastedFromTheUnzipFolder)
{
    Write(t.settings(), Keys::ZipFolder, true);
    // A leftover from an earlier copy sits in the unzip folder, to show it is cleared.
    t.writeFile(unzip() + QStringLiteral("stale/left.txt"), "from the last copy");
    t.writeFile(working() + QStringLiteral("notes.txt"), "my notes");
    ZipItemFile(working() + QStringLiteral("notes.txt"), working());
    // Zipping replaces the stored file, so the copy can only come from the zip.
    ASSERT_FALSE(QFileInfo::exists(working() + QStringLiteral("notes.txt")));

    ASSERT_EQ(copyBack(add(QStringLiteral("notes.txt"), 1)), CopyBackResult::Copied);
    expectFileList(unzip() + QStringLiteral("notes.txt"));
    EXPECT_EQ(readAll(unzip() + QStringLiteral("notes.txt")), "my notes");
    EXPECT_FALSE(QFileInfo::exists(unzip() + QStringLiteral("stale"))) << "the unzip folder holds the last copy only";

    t.writeFile(working() + QStringLiteral("Docs/sub/x.bin"), "x");
    t.writeFile(working() + QStringLiteral("Docs/a.txt"), "a");
    // A folder is stored as a zip of its contents, with the folder emptied afterwards.
    ZipFolderContents(working() + QStringLiteral("Docs/"), working() + QStringLiteral("Docs-Folder.zip"));
    ClearFolder(working() + QStringLiteral("Docs/"), true);

    ASSERT_EQ(copyBack(add(QStringLiteral("Docs"), 2)), CopyBackResult::Copied);
    expectFileList(unzip() + QStringLiteral("Docs"));
    EXPECT_EQ(readAll(unzip() + QStringLiteral("Docs/sub/x.bin")), "x");
    EXPECT_EQ(readAll(unzip() + QStringLiteral("Docs/a.txt")), "a");
    // Unpacking the folder cleared the unzip folder, so the notes file from the first copy is
    // gone.
    EXPECT_FALSE(QFileInfo::exists(unzip() + QStringLiteral("notes.txt")));
}

// The form actually found on disk decides where the path points, not the current ZipFolder
// setting.
TEST_F(CopyBackTest, CopyInTheOtherFormThanZipFolderSaysStillCounts)
{
    t.writeFile(working() + QStringLiteral("plain.txt"), "plain");
    t.writeFile(working() + QStringLiteral("packed.txt"), "packed");
    ZipItemFile(working() + QStringLiteral("packed.txt"), working());

    Write(t.settings(), Keys::ZipFolder, true);
    ASSERT_EQ(copyBack(add(QStringLiteral("plain.txt"), 1)), CopyBackResult::Copied);
    expectFileList(working() + QStringLiteral("plain.txt"));

    Write(t.settings(), Keys::ZipFolder, false);
    ASSERT_EQ(copyBack(add(QStringLiteral("packed.txt"), 1)), CopyBackResult::Copied);
    expectFileList(unzip() + QStringLiteral("packed.txt"));
    EXPECT_EQ(readAll(unzip() + QStringLiteral("packed.txt")), "packed");
}

TEST_F(CopyBackTest, MissingStoredCopyCopiesNothingAndLeavesTheClipboard)
{
    // A real file outside the working folder, a file named like the folder item, and a last copy
    // in the unzip folder are all present.
    t.writeFile(t.folders().program + QStringLiteral("outside.txt"), "not ours");
    t.writeFile(working() + QStringLiteral("Docs"), "a file, not the folder");
    t.writeFile(unzip() + QStringLiteral("kept.txt"), "last copy");
    // A missing name and captions reaching outside the working folder through ".." all count as
    // nothing to copy.
    const QString captions[] = {QStringLiteral("gone.txt"), QStringLiteral("../outside.txt"), QStringLiteral("..")};
    for (const QString &caption : captions) {
        SCOPED_TRACE(caption.toStdString());
        EXPECT_EQ(copyBack(add(caption, 1)), CopyBackResult::NothingToCopy);
        expectUnchanged();
    }
    Write(t.settings(), Keys::ZipFolder, true);
    // A folder item whose name is a plain file, and a missing kind-9 item, are nothing to copy as
    // well, even with ZipFolder on.
    EXPECT_EQ(copyBack(add(QStringLiteral("Docs"), 2)), CopyBackResult::NothingToCopy);
    EXPECT_EQ(copyBack(add(QStringLiteral("gone2.txt"), 9)), CopyBackResult::NothingToCopy);
    expectUnchanged();
    // The unzip folder is left as it was.
    EXPECT_EQ(readAll(unzip() + QStringLiteral("kept.txt")), "last copy");
}

TEST_F(CopyBackTest, DamagedZippedCopyIsAnErrorAndLeavesTheClipboard)
{
    // A file with the zip's name but bad contents makes copy back throw, before anything is
    // written.
    t.writeFile(working() + QStringLiteral("broken.txt-File.zip"), "PK not really a zip");
    EXPECT_THROW(copyBack(add(QStringLiteral("broken.txt"), 1)), IoError);
    expectUnchanged();
}

// --- pictures

TEST_F(CopyBackTest, PictureAsImageOrAsFileByGraphicsStoreAndTheAnswer)
{
    struct PictureCase
    {
        const char *name;
        int graphicsStore;
        QList<B> answers;
        bool zipped;
        enum { Image, File, Nothing } expected;
    };
    // GraphicsStore 1 sends an image and 2 sends a file. 0 and any other value, 7 here, ask the
    // question, and Cancel writes nothing.
    const PictureCase cases[] = {
        {"GraphicsStore 1", 1, {}, false, PictureCase::Image},
        {"GraphicsStore 2", 2, {}, false, PictureCase::File},
        {"asked: Yes", 0, {B::Yes}, false, PictureCase::Image},
        {"asked: No", 0, {B::No}, false, PictureCase::File},
        {"asked: Cancel", 0, {B::Cancel}, false, PictureCase::Nothing},
        {"other value asks", 7, {B::Cancel}, false, PictureCase::Nothing},
        {"zipped, image", 1, {}, true, PictureCase::Image},
        {"zipped, file", 2, {}, true, PictureCase::File},
    };
    for (const PictureCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new TestState per case gives fresh folders, so no picture, zip or unzipped copy is
        // left over from an earlier case.
        TestState fresh;
        t.state.folders = fresh.state.folders; // a fresh working folder per case
        clip.written.reset();
        clip.writes = 0;
        // Questions and marks are cleared, so each case sees only its own prompts and write.
        t.prompts.questions.clear();
        t.state.ownClipboardWrite.watcherPassDone();
        Write(t.settings(), Keys::ZipFolder, c.zipped);
        Write(t.settings(), Keys::GraphicsStore, c.graphicsStore);
        t.prompts.answers = c.answers;
        const int row = storePicture(c.zipped);

        const CopyBackResult result = copyBack(row);
        // The question is asked only in the cases that supply an answer.
        EXPECT_EQ(t.prompts.questions, c.answers.isEmpty() ? QStringList() : QStringList({kQuestion}));
        switch (c.expected) {
        case PictureCase::Image:
            EXPECT_EQ(result, CopyBackResult::Copied);
            EXPECT_EQ(formats(), QStringList({QStringLiteral("application/x-qt-image")}));
            EXPECT_EQ(writtenPicture(), storedPicture());
            EXPECT_TRUE(t.state.ownClipboardWrite.pending());
            break;
        case PictureCase::File:
            EXPECT_EQ(result, CopyBackResult::Copied);
            // A file goes from the unzip folder when zipped, and otherwise from the working
            // folder.
            expectFileList((c.zipped ? unzip() : working()) + QStringLiteral("image1.jpg"));
            if (c.zipped) {
                EXPECT_EQ(readAll(unzip() + QStringLiteral("image1.jpg")), EncodeJpeg(testPicture()));
            }
            break;
        case PictureCase::Nothing:
            EXPECT_EQ(result, CopyBackResult::Cancelled);
            expectUnchanged();
            break;
        }
    }
}

TEST_F(CopyBackTest, FromQuickAccessAPictureGoesAsFileWhenAFileManagerIsInFront)
{
    struct FrontCase
    {
        const char *name;
        std::optional<qint64> pid;
        QString process;
        bool asFile;
    };
    const FrontCase cases[] = {
        {"nautilus", 42, QStringLiteral("nautilus"), true},
        {"pcmanfm-qt", 42, QStringLiteral("pcmanfm-qt"), true},
        {"Dolphin in capitals", 42, QStringLiteral("Dolphin"), true},
        {"doublecmd", 42, QStringLiteral("doublecmd"), true},
        {"nothing in front", std::nullopt, QString(), true},
        {"process unknown", 43, QString(), true},
        {"an editor", 42, QStringLiteral("gimp"), false},
        {"a name that merely contains one", 42, QStringLiteral("nautilus-helper"), false},
    };
    Write(t.settings(), Keys::GraphicsStore, 0); // not consulted from quick access: nothing is asked
    const int row = storePicture(false);
    for (const FrontCase &c : cases) {
        SCOPED_TRACE(c.name);
        clip.written.reset();
        // The one known process has ID 42. An unknown ID (43) or no foreground process still sends
        // a file.
        t.source.foregroundPid = c.pid;
        // Matching is on the whole process name without regard to case: "Dolphin" matches, but
        // "nautilus-helper" does not.
        t.source.processes = {{c.process, 42}};
        EXPECT_EQ(copyBack(row, true), CopyBackResult::Copied);
        if (c.asFile)
            expectFileList(working() + QStringLiteral("image1.jpg"));
        else
            EXPECT_EQ(writtenPicture(), storedPicture());
    }
    // Quick access never asks, even with GraphicsStore at 0.
    EXPECT_TRUE(t.prompts.questions.isEmpty());
}

TEST_F(CopyBackTest, PictureThatCannotBeLoadedIsAnErrorAndLeavesTheClipboard)
{
    Write(t.settings(), Keys::GraphicsStore, 1);
    t.writeFile(working() + QStringLiteral("broken.png"), "not a picture");
    // An unreadable picture and a missing one both throw before the question could be asked.
    EXPECT_THROW(copyBack(add(QStringLiteral("broken.png"), 3)), IoError);
    EXPECT_THROW(copyBack(add(QStringLiteral("missing.JPG"), 3)), IoError);
    expectUnchanged();
    EXPECT_TRUE(t.prompts.questions.isEmpty()) << "nothing is asked about a picture that is not there";
}

// --- the program's own writes

TEST(CopyFromWithinGuardTest, MarkStaysForTheWatcherOnlyWhenTheWriteHappened)
{
    TestState t;
    {
        // Constructing a guard sets the mark at once.
        CopyFromWithinGuard guard(t.state.ownClipboardWrite);
        EXPECT_TRUE(t.state.ownClipboardWrite.pending());
    }
    EXPECT_FALSE(t.state.ownClipboardWrite.pending()) << "nothing written: the mark is taken back";
    try {
        CopyFromWithinGuard guard(t.state.ownClipboardWrite);
        throw IoError(QStringLiteral("disk full"));
    } catch (const IoError &) {
    }
    EXPECT_FALSE(t.state.ownClipboardWrite.pending()) << "a failed write takes the mark back";
    {
        CopyFromWithinGuard guard(t.state.ownClipboardWrite);
        // Calling written() keeps the mark after the guard ends.
        guard.written();
    }
    EXPECT_TRUE(t.state.ownClipboardWrite.pending()) << "the watcher clears it after its pass";
    {
        // A guard that finds the mark already pending leaves it on when it ends.
        CopyFromWithinGuard guard(t.state.ownClipboardWrite);
    }
    EXPECT_TRUE(t.state.ownClipboardWrite.pending()) << "a pending mark of an earlier write is kept";
}

// Each kind copied back and then seen by the watcher (its queued pass runs after copy back returned): no
// new item, the copied item is the one marked as used, and the mark is gone afterwards.
TEST_F(CopyBackTest, WatcherDoesNotStoreCopiedBackItemsAgainButMarksThemUsed)
{
    ClipboardWatcher watcher(t.state, nullptr);
    // Both store callbacks are wired to the real store functions. A pass that stored anything
    // would add a row and fail the count check.
    watcher.storePicture = [this](const QImage &picture) { StoreImage(t.state, picture); };
    watcher.storeFileOrFolder = [this](const QString &path) { return StoreFileOrFolder(t.state, path); };
    Write(t.settings(), Keys::GraphicsStore, 0);
    // The two answers are used up by the picture's two copies, first as an image and then as a
    // file.
    t.prompts.answers = {B::Yes, B::No};

    t.writeFile(working() + QStringLiteral("notes.txt"), "my notes");
    t.writeFile(working() + QStringLiteral("Docs/a.txt"), "a");
    t.writeFile(working() + QStringLiteral("packed.txt"), "packed");
    ZipItemFile(working() + QStringLiteral("packed.txt"), working());
    t.writeFile(working() + QStringLiteral("image1.jpg"), EncodeJpeg(testPicture()));
    const QString html = NormalLines(QString::fromUtf8(BuildHtmlFormatBlock(QStringLiteral("<p>Caf\u00e9 <b>bold</b></p>"))));
    const int text = add(QStringLiteral("Hello"), 0, QStringLiteral("Hello\r\nworld\r\n"));
    const int url = add(QStringLiteral("https://example.org/"), 4, QStringLiteral("https://example.org/\r\n"));
    const int page = add(QStringLiteral("Caf\u00e9 bold"), 5, html);
    const int rich = add(QStringLiteral("First"), 6, QStringLiteral("{\\rtf1 First\\par x}\r\n"));
    const int picture = add(QStringLiteral("image1.jpg"), 7);
    const int file = add(QStringLiteral("notes.txt"), 8, QStringLiteral("/home/u/notes.txt"));
    const int folder = add(QStringLiteral("Docs"), 2, QStringLiteral("/home/u/Docs"));
    const int zipped = add(QStringLiteral("packed.txt"), 9, QStringLiteral("/home/u/packed.txt"));
    // The row count after setup is the count every pass must leave unchanged.
    const int count = t.table().storedCount();

    // The picture twice: as image (Yes), then as file (No).
    for (const int row : {text, url, page, rich, picture, picture, file, folder, zipped}) {
        SCOPED_TRACE(t.table().storedRecord(row).values[fCaption].toString().toStdString());
        const qint64 used = t.table().storedRecord(row).values[fTimesUsed].toLongLong();
        const int other = row == text ? url : text;
        // Making another item current lets the check below show the pass moving the current item
        // to the copied one.
        t.state.capture.itemId = t.table().storedRecord(other).values[fID].toInt(); // another item is current
        ASSERT_EQ(copyBack(row), CopyBackResult::Copied);
        // The pass is run by hand, after copy back returned, as its queued pass would run.
        watcher.handleClipboardChange();
        EXPECT_EQ(t.table().storedCount(), count);
        // The pass counts the copy as one more use of the item.
        EXPECT_EQ(t.table().storedRecord(row).values[fTimesUsed].toLongLong(), used + 1);
        EXPECT_EQ(t.table().storedRowOfId(t.state.capture.itemId), row);
        // The pass clears the mark once it has seen the program's own write.
        EXPECT_FALSE(t.state.ownClipboardWrite.pending());
    }
    EXPECT_TRUE(t.prompts.answers.isEmpty());
    // No message may be shown. Any that were shown are printed to explain the failure.
    EXPECT_TRUE(t.prompts.messages.isEmpty()) << t.prompts.messages.join(QLatin1Char('\n')).toStdString();
}
