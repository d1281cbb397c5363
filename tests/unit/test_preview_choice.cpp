/*
 * Checks which viewer a preview uses for each item and what it is given, and how PreviewController
 * drives the viewers over time. A table of cases runs BuildItemPreview on each item kind and file
 * type and checks the viewer plus the text, path, URL, RTF or folder to list. Other tests cover
 * cutting large contents near kPreviewTextLimit, clearing the temp folder at each rebuild, zipped
 * against plain copies and IoErrors reaching the caller. The controller tests record resets, shown
 * viewers and lines appended by a background folder walk in FakeViewers, and waitForListing pumps
 * the event loop until those lines arrive or time runs out.
 */
#include "TestState.h"

#include "core/storedcopies/FileCopy.h"
#include "core/Errors.h"
#include "core/files/FileHelpers.h"
#include "core/repository/ItemKinds.h"
#include "core/settings/SettingsKeys.h"
#include "preview/PreviewBuilder.h"
#include "preview/PreviewContent.h"
#include "preview/PreviewController.h"
#include "preview/PreviewViewers.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>

#include <functional>
#include <gtest/gtest.h>

namespace {
// With no content given, the content is the caption, as for an item whose stored text is its
// caption alone.
ItemRecord item(const QString &caption, int kind, const QString &content = QString())
{
    ItemRecord r;
    r.values[fCaption] = caption;
    r.values[fTheContent] = content.isEmpty() ? caption : content;
    r.values[fContentType] = kind;
    return r;
}

// Encodes a small solid red picture as PNG in memory, giving the image case data that really
// decodes.
QByteArray pngBytes()
{
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

// A ZIP archive built with the program's own folder zipper.
void zipFolder(TestState &t, const QString &name, const QString &zipPath)
{
    // Builds the source under temp/zipsrc with one top file and one in a subfolder, zips it, then
    // clears temp so the case starts with nothing unpacked; the zip path must therefore lie
    // outside temp or it would be cleared too.
    const QString folder = t.folders().temp + QStringLiteral("zipsrc/") + name + QLatin1Char('/');
    t.writeFile(folder + QStringLiteral("a.txt"), "a");
    t.writeFile(folder + QStringLiteral("sub/b.txt"), "b");
    ZipFolderContents(folder, zipPath);
    ClearFolder(t.folders().temp, false);
}

// One row of the parameterized table; the name also becomes the generated test's name, so it holds
// only letters and digits.
struct ChoiceCase
{
    const char *name;
    // Writes the files the case needs and returns the item to preview.
    std::function<ItemRecord(TestState &)> setUp;
    PreviewViewer viewer;
    // Checks the rest of the result.
    std::function<void(TestState &, const PreviewContent &)> check;
};

class PreviewChoice : public ::testing::TestWithParam<ChoiceCase>
{
};

// Path of a name inside the working folder, where item copies are looked up.
QString working(TestState &t, const char *name)
{
    return t.folders().working + QString::fromUtf8(name);
}

const ChoiceCase kChoiceCases[] = {
    {"FolderIsListedOffTheGuiThread",
     [](TestState &t) {
         t.writeFile(working(t, "Photos/a.jpg"), "x");
         return item(QStringLiteral("Photos"), ContentKind::Folder);
     },
     PreviewViewer::Text,
     [](TestState &t, const PreviewContent &c) {
         // The header now, the entries when the walk is done (PreviewController).
         EXPECT_EQ(c.text, QStringLiteral("Folder Content:"));
         // The builder only names the folder and shows the header; the entries come later from the
         // controller's walk.
         EXPECT_EQ(QDir(c.listFolder), QDir(working(t, "Photos")));
         EXPECT_EQ(c.listBelowTextLines, -1);
     }},
    {"ZippedFolderIsListedFromTheTempFolder",
     [](TestState &t) {
         // With ZipFolder on, the folder item is stored as Docs-Folder.zip and is unpacked into
         // temp/Docs before listing; b.txt in a subfolder shows subfolders are unpacked too.
         Write(t.settings(), Keys::ZipFolder, true);
         zipFolder(t, QStringLiteral("Docs"), working(t, "Docs-Folder.zip"));
         return item(QStringLiteral("Docs"), ContentKind::Folder);
     },
     PreviewViewer::Text,
     [](TestState &t, const PreviewContent &c) {
         const QString base = t.folders().temp + QStringLiteral("Docs/");
         EXPECT_EQ(QDir(c.listFolder), QDir(base));
         EXPECT_TRUE(QFileInfo::exists(base + QStringLiteral("sub/b.txt")));
     }},
    {"PageFileIsDrawnWithoutTheBrowser",
     [](TestState &t) {
         // An upper-case extension still counts as a page; the page arrives as text with an empty
         // url, so the Html viewer draws it without loading any address.
         t.writeFile(working(t, "index.HTML"), "<html><body>hi<img src=\"http://127.0.0.1:9/x.png\"></body></html>");
         return item(QStringLiteral("index.HTML"), 7);
     },
     PreviewViewer::Html,
     [](TestState &, const PreviewContent &c) {
         EXPECT_EQ(c.text, QStringLiteral("<html><body>hi<img src=\"http://127.0.0.1:9/x.png\"></body></html>"));
         EXPECT_TRUE(c.url.isEmpty());
     }},
    {"XmlFileIsShownAsText",
     [](TestState &t) {
         // Although it is markup, .xml goes to the text viewer under the same "File Content:"
         // heading as other text files.
         t.writeFile(working(t, "feed.xml"), "<a>1</a>");
         return item(QStringLiteral("feed.xml"), 7);
     },
     PreviewViewer::Text,
     [](TestState &, const PreviewContent &c) { EXPECT_EQ(c.text, QStringLiteral("File Content:\n<a>1</a>")); }},
    {"MediaFileGoesToThePlayer",
     [](TestState &t) {
         // Capital extension again; only the path is handed on, and no playable.html page is
         // written in the settings folder.
         t.writeFile(working(t, "song.MP3"), QByteArray(50, '\0'));
         return item(QStringLiteral("song.MP3"), 8);
     },
     PreviewViewer::Media,
     [](TestState &t, const PreviewContent &c) {
         EXPECT_EQ(c.path, working(t, "song.MP3"));
         EXPECT_FALSE(QFileInfo::exists(t.folders().settings + QStringLiteral("playable.html")));
     }},
    {"PictureGoesToTheImageViewer",
     [](TestState &t) {
         t.writeFile(working(t, "shot.png"), pngBytes());
         return item(QStringLiteral("shot.png"), 9);
     },
     PreviewViewer::Image,
     [](TestState &t, const PreviewContent &c) { EXPECT_EQ(c.path, working(t, "shot.png")); }},
    {"PictureThatCannotBeDecodedIsRefused",
     [](TestState &t) {
         // Bytes the image decoder cannot read: the builder falls back to the refusal text instead
         // of choosing the image viewer.
         t.writeFile(working(t, "chart.wmf"), QByteArray("\xD7\xCD\xC6\x9A\0\0", 6));
         return item(QStringLiteral("chart.wmf"), 9);
     },
     PreviewViewer::Text,
     [](TestState &, const PreviewContent &c) { EXPECT_EQ(c.text, QStringLiteral("Cannot preview this file")); }},
    {"OfficeDocumentInCapitalsGoesToTheDocumentViewer",
     [](TestState &t) {
         // Not a valid document, so the document viewer can only have been chosen from the name,
         // whose extension is in capitals.
         t.writeFile(working(t, "REPORT.XLSX"), "PK\x03\x04 not really");
         return item(QStringLiteral("REPORT.XLSX"), 10);
     },
     PreviewViewer::Document,
     [](TestState &t, const PreviewContent &c) { EXPECT_EQ(c.path, working(t, "REPORT.XLSX")); }},
    {"ZipArchiveListsItsEntryNames",
     [](TestState &t) {
         zipFolder(t, QStringLiteral("x"), working(t, "bundle.zip"));
         return item(QStringLiteral("bundle.zip"), 11);
     },
     PreviewViewer::Text,
     [](TestState &, const PreviewContent &c) {
         // Entry order is not fixed, so the lines after the heading are sorted before comparing;
         // the subfolder itself gets no line.
         QStringList lines = c.text.split(QLatin1Char('\n'));
         EXPECT_EQ(lines.takeFirst(), QStringLiteral("File Content:"));
         lines.sort();
         EXPECT_EQ(lines, (QStringList{"a.txt", "sub/b.txt"}));
     }},
    {"DamagedZipArchiveIsRefused",
     [](TestState &t) {
         // The right signature followed by junk: reading the entries fails and the refusal text is
         // shown rather than an error thrown.
         t.writeFile(working(t, "broken.zip"), QByteArray("PK\x03\x04", 4) + QByteArray(200, 'z'));
         return item(QStringLiteral("broken.zip"), 11);
     },
     PreviewViewer::Text,
     [](TestState &, const PreviewContent &c) { EXPECT_EQ(c.text, QStringLiteral("Cannot preview this file")); }},
    {"TextFileHasItsHeadingLine",
     [](TestState &t) {
         t.writeFile(working(t, "notes.txt"), "one\ttab\nsecond line\n");
         return item(QStringLiteral("notes.txt"), 12);
     },
     PreviewViewer::Text,
     [](TestState &t, const PreviewContent &c) {
         EXPECT_EQ(c.text, QStringLiteral("File Content:\none\ttab\nsecond line\n"));
         // The tab and final line break survive unchanged, and loading opened an alert, checked by
         // its second field only.
         EXPECT_TRUE(t.prompts.alerts.value(0).startsWith(QStringLiteral("Hoardly|Loading file's content...|")));
     }},
    {"BinaryFileIsRefused",
     [](TestState &t) {
         t.writeFile(working(t, "tool.bin"), QByteArray("MZ\x08rest", 7));
         return item(QStringLiteral("tool.bin"), 12);
     },
     PreviewViewer::Text,
     [](TestState &, const PreviewContent &c) { EXPECT_EQ(c.text, QStringLiteral("Cannot preview this file")); }},
    {"MissingCopyOfAFileShowsNothing",
     [](TestState &) { return item(QStringLiteral("gone.txt"), 12); },
     PreviewViewer::None,
     [](TestState &, const PreviewContent &c) { EXPECT_TRUE(c.text.isEmpty()); }},
    {"CaptionThatLeavesTheWorkingFolderIsNotRead",
     [](TestState &t) {
         // The caption uses ../ to reach a file outside the working folder; the check is only that
         // its text never appears in the preview.
         t.writeFile(t.folders().program + QStringLiteral("secret.txt"), "password");
         return item(QStringLiteral("../secret.txt"), 12);
     },
     PreviewViewer::None,
     [](TestState &, const PreviewContent &c) { EXPECT_FALSE(c.text.contains(QStringLiteral("password"))); }},
    {"UrlCaptionShowsTheAddressWithoutLoadingIt",
     [](TestState &) {
         return item(QStringLiteral("WWW.example.org/login?token=1"), ContentKind::Url,
                     QStringLiteral("WWW.example.org/login?token=1\r\n"));
     },
     PreviewViewer::Link,
     [](TestState &t, const PreviewContent &c) {
         EXPECT_EQ(c.url, QUrl(QStringLiteral("http://WWW.example.org/login?token=1")));
         EXPECT_EQ(c.text, QStringLiteral("WWW.example.org/login?token=1\r\n"));
         // No "Loading site..." alert: nothing is loading.
         EXPECT_TRUE(t.prompts.alerts.isEmpty());
     }},
    {"EmailAddressIsShownWithItsMailtoLink",
     [](TestState &) { return item(QStringLiteral("Ann Lee <ann.lee@example.org>"), ContentKind::Url); },
     PreviewViewer::Email,
     [](TestState &, const PreviewContent &c) {
         // The text keeps the display name; only the address inside the angle brackets goes into
         // the mailto URL.
         EXPECT_EQ(c.text, QStringLiteral("Ann Lee <ann.lee@example.org>"));
         EXPECT_EQ(c.url.toString(), QStringLiteral("mailto:ann.lee@example.org"));
     }},
    {"HtmlItemIsDrawnWithoutTheBrowser",
     [](TestState &) {
         // Content with a Version header line; the header stays and the markup after it is
         // rewritten, as the upper-case HTML and HEAD with a meta tag show.
         return item(QStringLiteral("Hello"), ContentKind::Html,
                     QStringLiteral("Version:0.9\r\n<html><body>Hello</body></html>\r\n"));
     },
     PreviewViewer::Html,
     [](TestState &t, const PreviewContent &c) {
         EXPECT_TRUE(c.text.startsWith(QStringLiteral("Version:0.9\r\n<HTML><HEAD><meta"))) << c.text.toStdString();
         EXPECT_TRUE(c.url.isEmpty());
         // No page is written for a browser to load.
         EXPECT_FALSE(QFileInfo::exists(t.folders().settings + QStringLiteral("hItem.html")));
         // HTML items leave editing off, unlike plain text below.
         EXPECT_FALSE(c.editOpenEnabled);
     }},
    {"PlainTextShowsItsLines",
     [](TestState &) { return item(QStringLiteral("first"), ContentKind::Text, QStringLiteral("first\r\nsecond\r\n")); },
     PreviewViewer::Text,
     [](TestState &, const PreviewContent &c) {
         // CRLF becomes LF and the trailing line break is dropped.
         EXPECT_EQ(c.text, QStringLiteral("first\nsecond"));
         EXPECT_TRUE(c.editOpenEnabled);
     }},
    {"RichTextKeepsItsRtf",
     [](TestState &) {
         return item(QStringLiteral("bold"), ContentKind::RichText, QStringLiteral("{\\rtf1 {\\b bold}\\par}\r\n"));
     },
     PreviewViewer::RichText,
     [](TestState &, const PreviewContent &c) {
         // RTF reaches the rich text viewer as the stored bytes, trailing CRLF included; its
         // caption names no folder, so nothing is listed.
         EXPECT_EQ(c.rtf, QByteArray("{\\rtf1 {\\b bold}\\par}\r\n"));
         EXPECT_TRUE(c.listFolder.isEmpty());
     }},
    {"ImageItemWithoutItsCopyShowsNothing",
     [](TestState &) { return item(QStringLiteral("image4.jpg"), ContentKind::Image); },
     PreviewViewer::None,
     [](TestState &, const PreviewContent &) {}},
    {"ZippedFileCopyIsReadFromTheTempFolder",
     [](TestState &t) {
         // ZipFolder on and the zip of program/a.txt written into the working folder as the item's
         // copy; the preview must unpack it into temp first.
         Write(t.settings(), Keys::ZipFolder, true);
         ZipItemFile(t.writeFile(t.folders().program + QStringLiteral("a.txt"), "zipped text"), t.folders().working);
         return item(QStringLiteral("a.txt"), 12);
     },
     PreviewViewer::Text,
     [](TestState &t, const PreviewContent &c) {
         EXPECT_EQ(c.text, QStringLiteral("File Content:\nzipped text"));
         EXPECT_TRUE(QFileInfo::exists(t.folders().temp + QStringLiteral("a.txt")));
     }},
};

TEST_P(PreviewChoice, ShowsTheRightViewer)
{
    TestState t;
    const ChoiceCase &c = GetParam();
    // Every case starts from a fresh TestState, so files and settings of one case never reach
    // another.
    const ItemRecord record = c.setUp(t);
    const PreviewContent content = BuildItemPreview(t.state, record);
    EXPECT_EQ(int(content.viewer), int(c.viewer));
    c.check(t, content);
    // Whatever viewer was chosen, every busy state a build opened must be closed again.
    EXPECT_EQ(t.prompts.busyDepth, 0);
}

INSTANTIATE_TEST_SUITE_P(Items, PreviewChoice, ::testing::ValuesIn(kChoiceCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A huge content is shown only in part, and says so: the window never waits for 50 MB of text.
TEST(PreviewChoice, LargeContentsAreShownInPart)
{
    TestState t;
    // Each line mixes ASCII with two-byte UTF-8 characters, so a cut by byte count can land inside
    // one; the loop repeats it past a million characters.
    const QString line = QStringLiteral("0123456789 abcdefghij \u00e9\u00e8 KLMNOPQRSTUVWXYZ\r\n");
    QString big;
    while (big.size() < 1024 * 1024)
        big += line;
    const QByteArray bigBytes = big.toUtf8();
    t.writeFile(working(t, "big.txt"), bigBytes);
    // The same text saved as a text file and wrapped in a page file, so both file reads are cut
    // too.
    t.writeFile(working(t, "big.html"), "<p>" + bigBytes + "</p>");
    struct Row
    {
        const char *name;
        ItemRecord record;
        PreviewViewer viewer;
    } rows[] = {
        {"text item", item(QStringLiteral("t"), ContentKind::Text, big), PreviewViewer::Text},
        {"HTML item", item(QStringLiteral("h"), ContentKind::Html, QStringLiteral("<p>") + big), PreviewViewer::Html},
        {"text file", item(QStringLiteral("big.txt"), 12), PreviewViewer::Text},
        {"page file", item(QStringLiteral("big.html"), 12), PreviewViewer::Html},
        {"link", item(QStringLiteral("https://example.org/"), ContentKind::Url, big), PreviewViewer::Link},
    };
    for (const Row &row : rows) {
        const PreviewContent c = BuildItemPreview(t.state, row.record);
        EXPECT_EQ(int(c.viewer), int(row.viewer)) << row.name;
        // At most the limit plus room for the notice, at least half the limit: the text was cut
        // near the limit, not emptied.
        EXPECT_LE(c.text.size(), kPreviewTextLimit + 200) << row.name;
        EXPECT_GT(c.text.size(), kPreviewTextLimit / 2) << row.name;
        // Links are cut as well, but without the notice line.
        if (row.viewer != PreviewViewer::Link) {
            EXPECT_TRUE(c.text.contains(QStringLiteral("Showing the first 256 KB"))) << row.name;
        }
        // Cut at a character: no replacement characters, no Latin-1 fallback of a cut UTF-8 sequence.
        EXPECT_FALSE(c.text.contains(QChar::ReplacementCharacter)) << row.name;
        // U+00C3 would show up if the lead byte of a cut two-byte sequence were read as Latin-1.
        EXPECT_FALSE(c.text.contains(QStringLiteral("\u00c3"))) << row.name;
    }
    // A text within the limit is shown whole, without the line.
    const PreviewContent small = BuildItemPreview(t.state, item(QStringLiteral("s"), ContentKind::Text, line));
    EXPECT_FALSE(small.text.contains(QStringLiteral("Showing the first")));
}

// The temp folder holds only what the current preview unpacked.
TEST(PreviewChoice, TempFolderIsEmptiedAtEveryRebuild)
{
    TestState t;
    Write(t.settings(), Keys::ZipFolder, true);
    zipFolder(t, QStringLiteral("Docs"), working(t, "Docs-Folder.zip"));
    t.writeFile(t.folders().temp + QStringLiteral("leftover.txt"), "old");
    // This build clears temp, removing leftover.txt, then unpacks Docs there; the text item's
    // build clears it again and unpacks nothing.
    BuildItemPreview(t.state, item(QStringLiteral("Docs"), ContentKind::Folder));
    EXPECT_FALSE(QFileInfo::exists(t.folders().temp + QStringLiteral("leftover.txt")));
    EXPECT_TRUE(QFileInfo::exists(t.folders().temp + QStringLiteral("Docs/a.txt")));
    BuildItemPreview(t.state, item(QStringLiteral("plain"), ContentKind::Text));
    EXPECT_TRUE(QDir(t.folders().temp).isEmpty());
}

// A zipped copy left from before "ZipFolder" was switched off is still the file item's copy; a plain copy
// wins then.
TEST(PreviewChoice, ZippedCopyCountsWhenItIsTheOnlyOne)
{
    TestState t;
    // ZipFolder stays off here, yet with no plain copy the zip in the working folder still serves
    // the file item.
    ZipItemFile(t.writeFile(t.folders().program + QStringLiteral("a.txt"), "from zip"), t.folders().working);
    EXPECT_EQ(BuildItemPreview(t.state, item(QStringLiteral("a.txt"), 12)).text, QStringLiteral("File Content:\nfrom zip"));
    t.writeFile(working(t, "a.txt"), "plain");
    // Once a plain copy exists, it is read instead of the zip.
    EXPECT_EQ(BuildItemPreview(t.state, item(QStringLiteral("a.txt"), 12)).text, QStringLiteral("File Content:\nplain"));
    // A text item is never shown from a zipped copy while the setting is off.
    QFile::remove(working(t, "a.txt"));
    // The text item shows its content, which is its caption, so the leftover zip was ignored.
    EXPECT_EQ(BuildItemPreview(t.state, item(QStringLiteral("a.txt"), ContentKind::Text)).text, QStringLiteral("a.txt"));
}

// Failures end the rebuild with the error; the alerts a step opened are closed again.
TEST(PreviewChoice, FailuresReachTheCaller)
{
    TestState t;
    Write(t.settings(), Keys::ZipFolder, true);
    // Only named like a zipped copy; unpacking it fails and the IoError is not swallowed.
    t.writeFile(working(t, "bad.txt-File.zip"), "not a zip");
    EXPECT_THROW(BuildItemPreview(t.state, item(QStringLiteral("bad.txt"), 12)), IoError);

    // An offset that is not a number makes the header unreadable, which also ends the build with
    // an IoError.
    EXPECT_THROW(BuildItemPreview(t.state, item(QStringLiteral("x"), ContentKind::Html,
                                                QStringLiteral("StartHTML:12x\r\nEndHTML:40\r\n<html></html>\r\n"))),
                 IoError);
}

// The viewers as the controller drives them: what they were asked to show, and the text they hold.
class FakeViewers final : public IPreviewViewers
{
public:
    // Viewer of each showPreview call, in order.
    QList<PreviewViewer> shown;
    // Counts resetViewers calls; each build and each hide resets once.
    int resets = 0;
    QStringList lines; // the text viewer's lines: the last text shown and the lines added to it
    // Each appendLines call kept apart, so tests can count listings and read the first.
    QList<QStringList> appended;
    void resetViewers() override { ++resets; }
    void showPreview(const PreviewContent &content) override
    {
        shown << content.viewer;
        // Each show replaces the lines, so a listing appended later is checked against the latest
        // text only.
        lines = content.text.isEmpty() ? QStringList() : content.text.split(QLatin1Char('\n'));
    }
    void appendLines(const QStringList &added) override
    {
        appended << added;
        lines += added;
    }
};

// Waits for the listing a preview started (or for nothing to come when it was abandoned).
bool waitForListing(FakeViewers &viewers, int count = 1, int ms = 5000)
{
    QElapsedTimer timer;
    timer.start();
    // Pumps events in 20 ms slices so the walk's queued result is delivered on this thread; a
    // timeout returns false, which tests also use to show nothing came.
    while (viewers.appended.size() < count && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return viewers.appended.size() >= count;
}

// A text item whose caption is a folder: the listing under the text, and the separator of an empty folder
// removed under a one-line text only; a stored folder: every entry under its header.
TEST(PreviewController, FolderIsListedUnderItsTextWhenTheWalkIsDone)
{
    TestState t;
    const QString empty = t.folders().program + QStringLiteral("empty");
    const QString full = t.folders().program + QStringLiteral("full");
    QDir().mkpath(empty);
    t.writeFile(full + QStringLiteral("/x.txt"), "x");
    t.writeFile(working(t, "Photos/a.jpg"), "x");
    t.writeFile(working(t, "Photos/deep/b.txt"), "y");
    const QString photos = working(t, "Photos/");

    struct Row
    {
        ItemRecord item;
        QStringList expected; // sorted after the first line
    } rows[] = {
        {item(empty, ContentKind::Text, empty + "\r\n"), {empty}},
        {item(empty, ContentKind::Text, empty + "\r\nmore\r\n"), {empty, "---", "more"}},
        {item(full, ContentKind::Text, full + "\r\n"), {full, "---", full + "/x.txt"}},
        {item(full, ContentKind::RichText, QStringLiteral("{\\rtf1 one\\par two\\par}")), {"---", full + "/x.txt"}},
        {item(empty, ContentKind::RichText, QStringLiteral("{\\rtf1 only line}")), {}},
        {item(QStringLiteral("Photos"), ContentKind::Folder),
         {"Folder Content:", photos + "a.jpg", photos + "deep", photos + "deep/b.txt"}},
    };
    int row = 0;
    for (const Row &r : rows) {
        // A new controller and viewers per row, so no earlier row counts as already shown.
        FakeViewers viewers;
        PreviewController controller(t.state, viewers);
        t.prompts.alerts.clear();
        controller.ShowItemPreview(row++, &r.item);
        ASSERT_TRUE(waitForListing(viewers)) << row;
        QStringList lines = viewers.lines;
        if (!lines.isEmpty()) {
            const QString first = lines.takeFirst();
            lines.sort();
            lines.prepend(first);
        }
        if (r.item.values[fContentType].toInt() == ContentKind::RichText)
            lines = viewers.appended.value(0); // the RTF itself is the pane's to read
        EXPECT_EQ(lines, r.expected) << row;
        // The walk opened an alert, checked by its second field.
        EXPECT_TRUE(t.prompts.alerts.value(0).startsWith(QStringLiteral("Hoardly|Scanning folder...|"))) << row;
    }
}

// Another item focused before the walk ends: its result is never shown.
TEST(PreviewController, ListingOfAnItemLeftIsNeverShown)
{
    TestState t;
    // Fifty subfolders with one file each, so the walk yields 100 entries and runs long enough to
    // still be going when the focus moves.
    for (int i = 0; i < 50; ++i)
        t.writeFile(working(t, "Big/") + QString::number(i) + QStringLiteral("/f.txt"), "x");
    FakeViewers viewers;
    PreviewController controller(t.state, viewers);
    const ItemRecord folder = item(QStringLiteral("Big"), ContentKind::Folder);
    const ItemRecord text = item(QStringLiteral("next"), ContentKind::Text);
    controller.ShowItemPreview(0, &folder);
    // The call came back before the walk: the window was free meanwhile.
    EXPECT_TRUE(viewers.appended.isEmpty());
    controller.ShowItemPreview(1, &text);
    // Half a second with no listing shows the abandoned walk's result was dropped, and the text
    // item's lines stand.
    EXPECT_FALSE(waitForListing(viewers, 1, 500));
    EXPECT_EQ(viewers.lines, QStringList{QStringLiteral("next")});

    // Coming back to it lists it again; hiding the window abandons it too.
    controller.ShowItemPreview(0, &folder);
    ASSERT_TRUE(waitForListing(viewers));
    EXPECT_EQ(viewers.appended.value(0).size(), 100);
    controller.ShowItemPreview(1, &text);
    controller.ShowItemPreview(0, &folder);
    // Hiding the window drops the pending walk for row 0 the same way.
    controller.setWindowShown(false);
    EXPECT_FALSE(waitForListing(viewers, 2, 500));
}

// While the window is hidden nothing is built; it comes back with the focused item.
TEST(PreviewController, NothingIsPreviewedWhileTheWindowIsHidden)
{
    TestState t;
    FakeViewers viewers;
    PreviewController controller(t.state, viewers);
    const ItemRecord a = item(QStringLiteral("a"), ContentKind::Text);
    controller.ShowItemPreview(0, &a);
    // Hiding returns false and resets the viewers: two resets counting the one from showing a.
    EXPECT_FALSE(controller.setWindowShown(false));
    EXPECT_EQ(viewers.resets, 2);
    // Any rebuild would clear temp and delete this marker, so its survival shows neither call
    // below built anything.
    const QString marker = t.writeFile(t.folders().temp + QStringLiteral("marker"), "m");
    controller.ShowItemPreview(1, &a);
    controller.RefreshPreview(1, &a);
    EXPECT_EQ(viewers.shown.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(marker)) << "no rebuild emptied the temp folder";
    EXPECT_TRUE(controller.setWindowShown(true));
    // Row 1 was never built while hidden, so focusing it now builds it.
    controller.ShowItemPreview(1, &a);
    EXPECT_EQ(viewers.shown.size(), 2);
}

TEST(PreviewController, RebuildsOnlyWhenTheFocusedRowChanges)
{
    TestState t;
    FakeViewers viewers;
    PreviewController controller(t.state, viewers);
    const ItemRecord a = item(QStringLiteral("a"), ContentKind::Text);
    const ItemRecord b = item(QStringLiteral("https://example.org"), ContentKind::Url);

    controller.ShowItemPreview(0, &a);
    // The same row again skips the rebuild: one Text viewer shown.
    controller.ShowItemPreview(0, &a); // the same row clicked again
    EXPECT_EQ(viewers.shown, QList<PreviewViewer>{PreviewViewer::Text});
    controller.ShowItemPreview(1, &b);
    EXPECT_EQ(viewers.shown.size(), 2);
    EXPECT_EQ(controller.shownRow(), 1);
    // A refresh rebuilds even the shown row, and each of the three builds reset the viewers once.
    controller.RefreshPreview(1, &b); // always
    EXPECT_EQ(viewers.shown.size(), 3);
    EXPECT_EQ(viewers.resets, 3);
    EXPECT_EQ(t.prompts.busyDepth, 0);

    // An empty list resets the pane and shows nothing.
    controller.RefreshPreview(-1, nullptr);
    EXPECT_EQ(viewers.resets, 4);
    EXPECT_EQ(viewers.shown.size(), 3);
    EXPECT_EQ(controller.shownRow(), -1);
}

TEST(PreviewController, AnotherItemInTheShownRowIsPreviewedAnew)
{
    TestState t;
    FakeViewers viewers;
    PreviewController controller(t.state, viewers);
    ItemRecord first = item(QStringLiteral("first"), ContentKind::Text);
    // Different fID values: the same row with another item in it must still rebuild.
    first.values[fID] = 7;
    ItemRecord next = item(QStringLiteral("https://example.org"), ContentKind::Url);
    next.values[fID] = 8;
    controller.ShowItemPreview(0, &first);
    // The item above went: the next one moved into row 0, which stays focused.
    controller.ShowItemPreview(0, &next);
    EXPECT_EQ((viewers.shown), (QList<PreviewViewer>{PreviewViewer::Text, PreviewViewer::Link}));
}

TEST(PreviewController, FailureLeavesThePaneResetAndTheCursorNormal)
{
    TestState t;
    FakeViewers viewers;
    PreviewController controller(t.state, viewers);
    const ItemRecord bad = item(QStringLiteral("x"), ContentKind::Html, QStringLiteral("StartHTML:abc\r\n"));
    // The reset comes before the failing build, so the pane is left empty and every busy state is
    // closed.
    EXPECT_THROW(controller.ShowItemPreview(2, &bad), IoError);
    EXPECT_TRUE(viewers.shown.isEmpty());
    EXPECT_EQ(viewers.resets, 1);
    EXPECT_EQ(t.prompts.busyDepth, 0);
    // The row counts as shown, so the error is not repeated for every key press on it; a refresh retries.
    EXPECT_EQ(controller.shownRow(), 2);
}
}
