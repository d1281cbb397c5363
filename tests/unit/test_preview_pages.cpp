#include "TestState.h"

#include "core/Errors.h"
#include "preview/HtmlPreviewPage.h"
#include "preview/PreviewExtensions.h"
#include "preview/PreviewListings.h"
#include "preview/TextFileTest.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {
// The text test looks at the first 1000 bytes only, and at every one of them.
TEST(TextFileTest, FirstThousandBytesDecide)
{
    TestState t;
    struct Row
    {
        const char *name;
        QByteArray bytes;
        bool text;
    } rows[] = {
        {"letters tab and line feed", "abc\tdef\nghi\r\n", true},
        {"empty file", "", true},
        {"byte 8 near the start", QByteArray("ab\x08", 3), false},
        {"byte 0 at position 1000", QByteArray(999, 'a') + QByteArray(1, '\0'), false},
        {"byte 0 at position 1001", QByteArray(1000, 'a') + QByteArray(1, '\0'), true},
        {"byte 9 is text, 8 is not", QByteArray(10, '\t') + QByteArray(1, '\x08'), false},
        {"high bytes are text", "\xC3\xA9t\xC3\xA9\xFF", true},
    };
    for (const Row &row : rows) {
        const QString path = t.writeFile(t.folders().temp + QStringLiteral("f.bin"), row.bytes);
        EXPECT_EQ(IsTextFile(path), row.text) << row.name;
    }
    EXPECT_THROW(IsTextFile(t.folders().temp + QStringLiteral("missing")), IoError);
}

TEST(TextFileTest, ReadsUtf8MarkedEncodingsAndLatin1)
{
    TestState t;
    const QString path = t.folders().temp + QStringLiteral("f.txt");
    t.writeFile(path, "caf\xC3\xA9");
    EXPECT_EQ(ReadTextFile(path), QStringLiteral("café"));
    t.writeFile(path, "\xEF\xBB\xBF" "caf\xC3\xA9");
    EXPECT_EQ(ReadTextFile(path), QStringLiteral("café"));
    t.writeFile(path, "caf\xE9");
    EXPECT_EQ(ReadTextFile(path), QStringLiteral("café"));
}

// The published header layout: offsets point at "<html>" and just past "</html>".
QString htmlBlock(const QString &document)
{
    const QString head = QStringLiteral("Version:0.9\r\nStartHTML:%1\r\nEndHTML:%2\r\n");
    const int headLength = head.arg(QStringLiteral("0000000000"), QStringLiteral("0000000000")).size();
    return head.arg(headLength, 10, 10, QLatin1Char('0')).arg(headLength + document.size(), 10, 10, QLatin1Char('0'))
           + document;
}

TEST(HtmlPreviewPage, CutsTheDocumentOutOfTheBlock)
{
    const QString document = QStringLiteral("<html><body>\r\n<!--StartFragment-->Hi<!--EndFragment-->\r\n</body></html>");
    EXPECT_EQ(HtmlPreviewPage(htmlBlock(document)),
              QStringLiteral("<HTML><HEAD><meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\" /></head>"
                             "<body>Hi</body></html>\r\n"));
}

TEST(HtmlPreviewPage, HeaderRules)
{
    struct Row
    {
        const char *name;
        QString content;
        QString page;
    } rows[] = {
        {"no StartHTML line: the whole content", QStringLiteral("EndHTML:5\r\n<html>x</html>\r\n"),
         QStringLiteral("EndHTML:5\r\n<HTML><HEAD><meta http-equiv=\"Content-Type\" content=\"text/html; "
                        "charset=UTF-8\" /></head>x</html>\r\n")},
        {"negative offset: the whole content", QStringLiteral("StartHTML:-1\r\nEndHTML:5\r\n<b>x</b>\r\n"),
         QStringLiteral("StartHTML:-1\r\nEndHTML:5\r\n<b>x</b>\r\n")},
        {"offsets in characters, first is 1, end inclusive, trimmed", QStringLiteral("StartHTML:28\r\nEndHTML:37\r\n  <b>x</b>  tail\r\n"),
         QStringLiteral("<b>x</b>\r\n")},
        {"header names in any case", QStringLiteral("starthtml:27\r\nENDHTML:36\r\n<i>yes</i>\r\n"),
         QStringLiteral("<i>yes</i>\r\n")},
        {"only the first <html> is replaced and exact case counts", QStringLiteral("<HTML><html>\r\n"),
         QStringLiteral("<HTML><HTML><HEAD><meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\" /></head>\r\n")},
        {"end before start: empty page", QStringLiteral("StartHTML:20\r\nEndHTML:3\r\nabc\r\n"), QString()},
    };
    for (const Row &row : rows)
        EXPECT_EQ(HtmlPreviewPage(row.content), row.page) << row.name;
}

TEST(HtmlPreviewPage, ValueThatIsNoWholeNumberFails)
{
    for (const char *content : {"StartHTML:12a\r\nEndHTML:20\r\n", "StartHTML:1\r\nEndHTML:\r\n", "Version:1 StartHTML:5\r\n"})
        EXPECT_THROW(HtmlPreviewPage(QString::fromLatin1(content)), IoError) << content;
}

TEST(HtmlPreviewPage, WrittenWholeInUtf8WithMark)
{
    TestState t;
    const QString path = WriteHtmlPreviewPage(t.folders().settings, QStringLiteral("<p>é</p>"));
    EXPECT_EQ(path, t.folders().settings + QStringLiteral("hItem.html"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("\xEF\xBB\xBF<p>\xC3\xA9</p>\r\n"));
}

TEST(PreviewExtensions, ComparedLowerCasedAndExactly)
{
    EXPECT_TRUE(IsOfficeDocumentExtension(QStringLiteral(".XLSX")));
    EXPECT_TRUE(IsMediaFileExtension(QStringLiteral(".SWF")));
    EXPECT_TRUE(IsPageFileExtension(QStringLiteral(".Htm")));
    EXPECT_FALSE(IsPageFileExtension(QStringLiteral(".xhtml")));
    EXPECT_FALSE(IsOfficeDocumentExtension(QStringLiteral("docx")));
    EXPECT_EQ(FileExtension(QStringLiteral("/a.b/report.tar.GZ")), QStringLiteral(".GZ"));
    EXPECT_EQ(FileExtension(QStringLiteral("/a.b/README")), QString());
}

TEST(PreviewListings, SeparatorRule)
{
    EXPECT_EQ(ListingBelowText(1, {}), QStringList());
    EXPECT_EQ(ListingBelowText(2, {}), QStringList{QStringLiteral("---")});
    EXPECT_EQ(ListingBelowText(1, {QStringLiteral("/f/x")}), (QStringList{"---", "/f/x"}));
}

TEST(PreviewListings, FolderListingDoesNotFollowLinks)
{
    TestState t;
    const QString root = t.folders().temp + QStringLiteral("root/");
    t.writeFile(root + QStringLiteral(".hidden"), "h");
    t.writeFile(root + QStringLiteral("a/b/c.txt"), "c");
    ASSERT_TRUE(QFile::link(root, root + QStringLiteral("a/loop")));
    QStringList listing = FolderListing(root);
    listing.sort();
    EXPECT_EQ(listing, (QStringList{root + ".hidden", root + "a", root + "a/b", root + "a/b/c.txt", root + "a/loop"}));
}
}
