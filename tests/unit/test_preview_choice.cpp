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
#include <QImage>

#include <functional>
#include <gtest/gtest.h>

namespace {
ItemRecord item(const QString &caption, int kind, const QString &content = QString())
{
    ItemRecord r;
    r.values[fCaption] = caption;
    r.values[fTheContent] = content.isEmpty() ? caption : content;
    r.values[fContentType] = kind;
    return r;
}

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
    const QString folder = t.folders().temp + QStringLiteral("zipsrc/") + name + QLatin1Char('/');
    t.writeFile(folder + QStringLiteral("a.txt"), "a");
    t.writeFile(folder + QStringLiteral("sub/b.txt"), "b");
    ZipFolderContents(folder, zipPath);
    ClearFolder(t.folders().temp, false);
}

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

QString working(TestState &t, const char *name)
{
    return t.folders().working + QString::fromUtf8(name);
}

const ChoiceCase kChoiceCases[] = {
    {"FolderListsEveryEntryAtAllDepths",
     [](TestState &t) {
         t.writeFile(working(t, "Photos/a.jpg"), "x");
         t.writeFile(working(t, "Photos/deep/b.txt"), "y");
         return item(QStringLiteral("Photos"), ContentKind::Folder);
     },
     PreviewViewer::Text,
     [](TestState &t, const PreviewContent &c) {
         QStringList lines = c.text.split(QLatin1Char('\n'));
         EXPECT_EQ(lines.takeFirst(), QStringLiteral("Folder Content:"));
         lines.sort();
         const QString base = working(t, "Photos/");
         EXPECT_EQ(lines, (QStringList{base + "a.jpg", base + "deep", base + "deep/b.txt"}));
         EXPECT_TRUE(t.prompts.alerts.value(0).startsWith(QStringLiteral("Hoardly|Scanning folder...|")));
         EXPECT_GE(t.prompts.alertsClosed, 1);
     }},
    {"ZippedFolderIsListedFromTheTempFolder",
     [](TestState &t) {
         Write(t.settings(), Keys::ZipFolder, true);
         zipFolder(t, QStringLiteral("Docs"), working(t, "Docs-Folder.zip"));
         return item(QStringLiteral("Docs"), ContentKind::Folder);
     },
     PreviewViewer::Text,
     [](TestState &t, const PreviewContent &c) {
         const QString base = t.folders().temp + QStringLiteral("Docs/");
         EXPECT_TRUE(c.text.contains(base + QStringLiteral("sub/b.txt"))) << c.text.toStdString();
         EXPECT_TRUE(QFileInfo::exists(base + QStringLiteral("a.txt")));
     }},
    {"PageFileShowsThePageWithItsTextBehind",
     [](TestState &t) {
         t.writeFile(working(t, "index.HTML"), "<html><body>hi</body></html>");
         return item(QStringLiteral("index.HTML"), 7);
     },
     PreviewViewer::Web,
     [](TestState &t, const PreviewContent &c) {
         EXPECT_EQ(c.url, QUrl::fromLocalFile(working(t, "index.HTML")));
         EXPECT_TRUE(c.textBehindPage);
         EXPECT_EQ(c.text, QStringLiteral("File Content:\n<html><body>hi</body></html>"));
         EXPECT_FALSE(c.siteAlert);
     }},
    {"MediaFileGoesToThePlayer",
     [](TestState &t) {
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
         t.writeFile(working(t, "chart.wmf"), QByteArray("\xD7\xCD\xC6\x9A\0\0", 6));
         return item(QStringLiteral("chart.wmf"), 9);
     },
     PreviewViewer::Text,
     [](TestState &, const PreviewContent &c) { EXPECT_EQ(c.text, QStringLiteral("Cannot preview this file")); }},
    {"OfficeDocumentInCapitalsGoesToTheDocumentViewer",
     [](TestState &t) {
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
         QStringList lines = c.text.split(QLatin1Char('\n'));
         EXPECT_EQ(lines.takeFirst(), QStringLiteral("File Content:"));
         lines.sort();
         EXPECT_EQ(lines, (QStringList{"a.txt", "sub/b.txt"}));
     }},
    {"DamagedZipArchiveIsRefused",
     [](TestState &t) {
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
         t.writeFile(t.folders().program + QStringLiteral("secret.txt"), "password");
         return item(QStringLiteral("../secret.txt"), 12);
     },
     PreviewViewer::None,
     [](TestState &, const PreviewContent &c) { EXPECT_FALSE(c.text.contains(QStringLiteral("password"))); }},
    {"UrlCaptionNavigatesToTheSite",
     [](TestState &) { return item(QStringLiteral("WWW.example.org/page"), ContentKind::Url); },
     PreviewViewer::Web,
     [](TestState &t, const PreviewContent &c) {
         EXPECT_EQ(c.url, QUrl(QStringLiteral("http://WWW.example.org/page")));
         EXPECT_TRUE(c.siteAlert);
         EXPECT_TRUE(t.prompts.alerts.value(0).startsWith(QStringLiteral("Hoardly|Loading site...|")));
     }},
    {"EmailAddressIsShownWithItsMailtoLink",
     [](TestState &) { return item(QStringLiteral("Ann Lee <ann.lee@example.org>"), ContentKind::Url); },
     PreviewViewer::Email,
     [](TestState &, const PreviewContent &c) {
         EXPECT_EQ(c.text, QStringLiteral("Ann Lee <ann.lee@example.org>"));
         EXPECT_EQ(c.url.toString(), QStringLiteral("mailto:ann.lee@example.org"));
     }},
    {"HtmlItemIsShownFromItsPage",
     [](TestState &) {
         return item(QStringLiteral("Hello"), ContentKind::Html,
                     QStringLiteral("Version:0.9\r\n<html><body>Hello</body></html>\r\n"));
     },
     PreviewViewer::Web,
     [](TestState &t, const PreviewContent &c) {
         const QString page = t.folders().settings + QStringLiteral("hItem.html");
         EXPECT_EQ(c.url, QUrl::fromLocalFile(page));
         QFile file(page);
         ASSERT_TRUE(file.open(QIODevice::ReadOnly));
         EXPECT_TRUE(file.readAll().startsWith("\xEF\xBB\xBFVersion:0.9\r\n<HTML><HEAD><meta"));
         EXPECT_FALSE(c.editOpenEnabled);
     }},
    {"PlainTextShowsItsLines",
     [](TestState &) { return item(QStringLiteral("first"), ContentKind::Text, QStringLiteral("first\r\nsecond\r\n")); },
     PreviewViewer::Text,
     [](TestState &, const PreviewContent &c) {
         EXPECT_EQ(c.text, QStringLiteral("first\nsecond"));
         EXPECT_TRUE(c.editOpenEnabled);
     }},
    {"RichTextKeepsItsRtf",
     [](TestState &) {
         return item(QStringLiteral("bold"), ContentKind::RichText, QStringLiteral("{\\rtf1 {\\b bold}\\par}\r\n"));
     },
     PreviewViewer::RichText,
     [](TestState &, const PreviewContent &c) {
         EXPECT_EQ(c.rtf, QByteArray("{\\rtf1 {\\b bold}\\par}\r\n"));
         EXPECT_TRUE(c.extraLines.isEmpty());
     }},
    {"ImageItemWithoutItsCopyShowsNothing",
     [](TestState &) { return item(QStringLiteral("image4.jpg"), ContentKind::Image); },
     PreviewViewer::None,
     [](TestState &, const PreviewContent &) {}},
    {"ZippedFileCopyIsReadFromTheTempFolder",
     [](TestState &t) {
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
    const ItemRecord record = c.setUp(t);
    const PreviewContent content = BuildItemPreview(t.state, record);
    EXPECT_EQ(int(content.viewer), int(c.viewer));
    c.check(t, content);
    EXPECT_EQ(t.prompts.busyDepth, 0);
}

INSTANTIATE_TEST_SUITE_P(Items, PreviewChoice, ::testing::ValuesIn(kChoiceCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A text item whose caption is a folder: the listing under the text, and the separator of an empty folder
// removed under a one-line text only.
TEST(PreviewChoice, FolderNamedByATextIsListedBelowIt)
{
    TestState t;
    const QString empty = t.folders().program + QStringLiteral("empty");
    const QString full = t.folders().program + QStringLiteral("full");
    QDir().mkpath(empty);
    t.writeFile(full + QStringLiteral("/x.txt"), "x");

    struct Row
    {
        QString content;
        QString caption;
        QString expected;
    } rows[] = {
        {empty + "\r\n", empty, empty},
        {empty + "\r\nmore\r\n", empty, empty + "\nmore\n---"},
        {full + "\r\n", full, full + "\n---\n" + full + "/x.txt"},
    };
    for (const Row &row : rows) {
        const PreviewContent c = BuildItemPreview(t.state, item(row.caption, ContentKind::Text, row.content));
        EXPECT_EQ(c.text, row.expected);
    }

    const PreviewContent rich = BuildItemPreview(
        t.state, item(full, ContentKind::RichText, QStringLiteral("{\\rtf1 one\\par two\\par}")));
    EXPECT_EQ(rich.extraLines, (QStringList{"---", full + "/x.txt"}));
    const PreviewContent richEmpty =
        BuildItemPreview(t.state, item(empty, ContentKind::RichText, QStringLiteral("{\\rtf1 only line}")));
    EXPECT_TRUE(richEmpty.extraLines.isEmpty());
}

// The temp folder holds only what the current preview unpacked.
TEST(PreviewChoice, TempFolderIsEmptiedAtEveryRebuild)
{
    TestState t;
    Write(t.settings(), Keys::ZipFolder, true);
    zipFolder(t, QStringLiteral("Docs"), working(t, "Docs-Folder.zip"));
    t.writeFile(t.folders().temp + QStringLiteral("leftover.txt"), "old");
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
    ZipItemFile(t.writeFile(t.folders().program + QStringLiteral("a.txt"), "from zip"), t.folders().working);
    EXPECT_EQ(BuildItemPreview(t.state, item(QStringLiteral("a.txt"), 12)).text, QStringLiteral("File Content:\nfrom zip"));
    t.writeFile(working(t, "a.txt"), "plain");
    EXPECT_EQ(BuildItemPreview(t.state, item(QStringLiteral("a.txt"), 12)).text, QStringLiteral("File Content:\nplain"));
    // A text item is never shown from a zipped copy while the setting is off.
    QFile::remove(working(t, "a.txt"));
    EXPECT_EQ(BuildItemPreview(t.state, item(QStringLiteral("a.txt"), ContentKind::Text)).text, QStringLiteral("a.txt"));
}

// Failures end the rebuild with the error; the alerts a step opened are closed again.
TEST(PreviewChoice, FailuresReachTheCaller)
{
    TestState t;
    Write(t.settings(), Keys::ZipFolder, true);
    t.writeFile(working(t, "bad.txt-File.zip"), "not a zip");
    EXPECT_THROW(BuildItemPreview(t.state, item(QStringLiteral("bad.txt"), 12)), IoError);

    EXPECT_THROW(BuildItemPreview(t.state, item(QStringLiteral("x"), ContentKind::Html,
                                                QStringLiteral("StartHTML:12x\r\nEndHTML:40\r\n<html></html>\r\n"))),
                 IoError);
}

// The viewers as the controller drives them.
class FakeViewers final : public IPreviewViewers
{
public:
    QList<PreviewViewer> shown;
    int resets = 0;
    void resetViewers() override { ++resets; }
    void showPreview(const PreviewContent &content) override { shown << content.viewer; }
};

TEST(PreviewController, RebuildsOnlyWhenTheFocusedRowChanges)
{
    TestState t;
    FakeViewers viewers;
    PreviewController controller(t.state, viewers);
    const ItemRecord a = item(QStringLiteral("a"), ContentKind::Text);
    const ItemRecord b = item(QStringLiteral("https://example.org"), ContentKind::Url);

    controller.ShowItemPreview(0, &a);
    controller.ShowItemPreview(0, &a); // the same row clicked again
    EXPECT_EQ(viewers.shown, QList<PreviewViewer>{PreviewViewer::Text});
    controller.ShowItemPreview(1, &b);
    EXPECT_EQ(viewers.shown.size(), 2);
    EXPECT_EQ(t.state.fCurrentSelectedRow, 1);
    controller.RefreshPreview(1, &b); // always
    EXPECT_EQ(viewers.shown.size(), 3);
    EXPECT_EQ(viewers.resets, 3);
    EXPECT_EQ(t.prompts.busyDepth, 0);

    // An empty list resets the pane and shows nothing.
    controller.RefreshPreview(-1, nullptr);
    EXPECT_EQ(viewers.resets, 4);
    EXPECT_EQ(viewers.shown.size(), 3);
    EXPECT_EQ(t.state.fCurrentSelectedRow, -1);
}

TEST(PreviewController, FailureLeavesThePaneResetAndTheCursorNormal)
{
    TestState t;
    FakeViewers viewers;
    PreviewController controller(t.state, viewers);
    const ItemRecord bad = item(QStringLiteral("x"), ContentKind::Html, QStringLiteral("StartHTML:abc\r\n"));
    EXPECT_THROW(controller.ShowItemPreview(2, &bad), IoError);
    EXPECT_TRUE(viewers.shown.isEmpty());
    EXPECT_EQ(viewers.resets, 1);
    EXPECT_EQ(t.prompts.busyDepth, 0);
    // The row counts as shown, so the error is not repeated for every key press on it; a refresh retries.
    EXPECT_EQ(t.state.fCurrentSelectedRow, 2);
}
}
