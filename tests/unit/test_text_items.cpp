/*
 * Tests the text helpers behind item capture: e-mail and URL recognition, HTML-to-text conversion,
 * and the captions taken from plain text and from HTML blocks with a Version header. It also tests
 * AppendItem, FindContent and TouchItem against a record table held by TestState. The AppendItem
 * fixture gives the source a padded window title and an owner process id that matches one entry of
 * its process list. That lets the copied-from and application fields be checked. Captions are
 * capped at 255 characters.
 */
#include "TestState.h"

#include "capture/TextItems.h"
#include "core/text/TextLines.h"

#include <gtest/gtest.h>

// One row of the address table: the input text and whether IsEmailAddress must accept it.
struct AddressCase
{
    const char *text;
    bool isEmail;
};

class EmailAddress : public ::testing::TestWithParam<AddressCase>
{
};

TEST_P(EmailAddress, Recognised)
{
    EXPECT_EQ(IsEmailAddress(QString::fromUtf8(GetParam().text)), GetParam().isEmail) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Table, EmailAddress,
                         ::testing::Values(AddressCase{"john@example.com", true},
                                           AddressCase{"John Smith <john@example.com>", true},
                                           AddressCase{"John <not an address>", false},
                                           AddressCase{"a@b.co", false},         // domain shorter than 5
                                           AddressCase{"a@bcd.e", false},        // one character after the dot
                                           AddressCase{"a@bcd.ef", true},
                                           AddressCase{"a+b@example.com", false},
                                           AddressCase{"a@b@example.com", false},
                                           AddressCase{"@example.com", false},
                                           AddressCase{"jöhn@example.com", false},
                                           AddressCase{"first.last_x-y@sub.example.org", true},
                                           AddressCase{"no at sign", false}));

TEST(Url, PrefixesAreCaseSensitiveAndAtTheStart)
{
    const struct
    {
        const char *text;
        bool url;
    } cases[] = {{"http://a", true},   {"https://a", true}, {"ftp://a", true},  {"www.example.com", true},
                 {"Www.example.com", false}, {"HTTP://A", false}, {" http://a", false}, {"see http://a", false}};
    for (const auto &c : cases)
        EXPECT_EQ(IsURL(QString::fromUtf8(c.text)), c.url) << c.text;
}

// Entities are decoded once, so "&amp;lt;" leaves "&lt;", and &nbsp; stays as written. Text before
// a stray ">" is dropped: "x > y" keeps only "y".
TEST(HtmlToText, RemovesTagsAndDecodesOneLevel)
{
    const struct
    {
        const char *html;
        const char *text;
    } cases[] = {
        {"", ""},
        {"<b>bold</b> text", "bold text"},
        {"x > y <b>bold</b>", "y bold"},
        {"a &amp;lt; b", "a &lt; b"},
        {"a&nbsp;b", "a&nbsp;b"},
        {"&quot;q&quot; &apos;a&apos; &gt; &lt;", "\"q\" 'a' > <"},
        {"one<br>two<br/>three<br />four<BR>", "one\r\ntwo\r\nthree\r\nfour"},
        {"a\t\t<i>b</i>", "ab"},
        {"a\tb", "a\tb"},
        {"<style>p{}</style>text", "p{}text"},
    };
    // Every br form, in either case, becomes CRLF, and a trailing one leaves nothing behind. A run
    // of two tabs before a tag vanishes, while a single tab between words stays. Style contents
    // are kept as text.
    for (const auto &c : cases)
        EXPECT_EQ(HtmlToText(QString::fromUtf8(c.html)), QString::fromUtf8(c.text)) << c.html;
}

// Blocks of a page stand apart: their texts are joined with a blank, never run together; inline elements
// (bold, links, spans) still join their neighbours as written.
TEST(HtmlToText, BlockElementsAreSeparatedByABlank)
{
    // A closing block tag, in any letter case and with attributes, adds one blank unless the text
    // already ends in one, as "ends with blank next" shows.
    const struct
    {
        const char *html;
        const char *text;
    } cases[] = {
        {"<h1>Release notes 12.5</h1><p>The stable branch</p>", "Release notes 12.5 The stable branch"},
        {"<ul><li>one</li><li>two</li></ul>", "one two"},
        {"<table><tr><td>a</td><TD class=\"x\">b</TD></tr></table>", "a b"},
        {"<div>x</div>\r\n<div>y</div>", "x \r\ny"},
        {"<p>ends with blank </p><p>next</p>", "ends with blank next"},
        {"<b>bold</b><i>italic</i><a href=\"u\">link</a><span>s</span>", "bolditaliclinks"},
        {"<p>Caf\xc3\xa9</p>", "Caf\xc3\xa9"},
        {"<pre>code</pre>tail<br>next", "code tail\r\nnext"},
        {"<p>x</p> > y", "y"},
    };
    // A stray ">" after a block still drops everything before it, so "<p>x</p> > y" gives just
    // "y".
    for (const auto &c : cases)
        EXPECT_EQ(HtmlToText(QString::fromUtf8(c.html)), QString::fromUtf8(c.text)) << c.html;
}

// The header lines and doctype are skipped, and block texts on the first body line are joined with
// a blank. Without any html line the caption is empty.
TEST(HtmlContentCaption, TakesTheFirstLineOfTheBodyWithoutReadingAllOfIt)
{
    const QString header = QStringLiteral("Version:0.9\r\nStartHTML:0000000105\r\n<!DOCTYPE html>\r\n");
    const struct
    {
        QString content;
        QString caption;
    } cases[] = {
        {header + QStringLiteral("<html><body><h1>Release notes 12.5</h1><p>The stable...</p></body></html>\r\n"),
         QStringLiteral("Release notes 12.5 The stable...")},
        {header + QStringLiteral("<html><body><p>first</p>\r\n<p>second</p></body></html>\r\n"), QStringLiteral("first")},
        {QStringLiteral("Version:0.9\r\n<div>no html line</div>\r\n"), QString()},
        // A large head is skipped to the body; a large body is read only at its start.
        {header + QStringLiteral("<html><head><style>") + QString(3 << 20, QLatin1Char('s'))
             + QStringLiteral("</style></head>\r\n<body><p>after the head</p></body></html>"),
         QStringLiteral("after the head")},
        {header + QStringLiteral("<html><body><p>big page</p>\r\n") + QString(3 << 20, QLatin1Char('b')) + QStringLiteral(" > tail"),
         QStringLiteral("big page")},
    };
    // The filler runs are 3 << 20 = 3,145,728 characters. The caption must still come from the
    // body after a huge style head, and from the first body line ahead of a huge tail.
    for (const auto &c : cases)
        EXPECT_EQ(HtmlContentCaption(c.content), c.caption) << qPrintable(c.content.left(120));
}

// The whole text is trimmed at both ends before its first line is taken. So "first " keeps its
// trailing blank because more lines follow, and a lone CR ends a line.
TEST(TextCaption, FirstLineOfTheTrimmedText)
{
    const struct
    {
        QString text;
        QString caption;
    } cases[] = {
        {QStringLiteral("  indented\tline "), QStringLiteral("indented\tline")},
        {QStringLiteral("\r\n\r\n\tfirst \r\nsecond"), QStringLiteral("first ")},
        {QStringLiteral("one\rtwo"), QStringLiteral("one")},
        {QStringLiteral(" \t\r\n"), QString()},
        {QString(300, QLatin1Char('x')) + QStringLiteral("\n") + QString(8 << 20, QLatin1Char('y')), QString(255, QLatin1Char('x'))},
    };
    // Of 300 x's followed by an 8 << 20 character line, only the first 255 characters are kept.
    for (const auto &c : cases)
        EXPECT_EQ(TextCaption(c.text), c.caption) << qPrintable(c.text.left(40));
}

TEST(HtmlToText, BrReplacementKeepsLineBreaksBetweenWords)
{
    EXPECT_EQ(HtmlToText(QStringLiteral("one<br>two")), QStringLiteral("one\r\ntwo"));
}

TEST(HtmlCaption, SkipsHeaderAndDoctypeAndTakesFirstRenderedLine)
{
    const QStringList block = {
        QStringLiteral("Version:0.9"), QStringLiteral("StartHTML:0000000105"), QStringLiteral("SourceURL:http://x/"),
        QStringLiteral("<!DOCTYPE html>"), QStringLiteral("<html><head><title>T</title></head>"),
        QStringLiteral("<body><p>Hello &amp; welcome</p>"), QStringLiteral("<p>second</p></body></html>")};
    // The first rendered body line becomes the caption, with "&amp;" decoded to "&". Header,
    // doctype and the title in the head are skipped.
    EXPECT_EQ(HtmlCaption(block), QStringLiteral("Hello & welcome"));
    EXPECT_EQ(HtmlCaption({QStringLiteral("Version:0.9"), QStringLiteral("<div>no html line</div>")}), QString());
    // An upper-case HTML tag is still found, but a body of blanks only gives an empty caption.
    EXPECT_EQ(HtmlCaption({QStringLiteral("<HTML><body>   </body></html>")}), QString());
    EXPECT_EQ(HtmlCaption({QStringLiteral("<html><body>") + QString(300, QLatin1Char('x'))}).size(), 255);
}

// Blanks around the title are trimmed into fCopiedFrom. Owner pid 42 matches xclip, which becomes
// fApplicationName.
class AppendItemTest : public ::testing::Test
{
protected:
    TestState t;
    void SetUp() override
    {
        t.source.title = QStringLiteral("  Editor - notes.txt \t");
        t.source.ownerPid = 42;
        t.source.processes = {{QStringLiteral("bash"), 1}, {QStringLiteral("xclip"), 42}};
    }
};

TEST_F(AppendItemTest, PlainTextFillsEveryField)
{
    // Trimming and normalising first turns "  hello  " into "hello\r\n", the form AppendItem
    // stores.
    const QString content = NormalLines(TrimBlanks(QStringLiteral("  hello  ")));
    ASSERT_TRUE(AppendItem(t.state, content, 0));
    ASSERT_EQ(t.table().storedCount(), 1);
    const RecordFields table = t.captured();
    EXPECT_EQ(table.text(fTheContent), QStringLiteral("hello\r\n"));
    EXPECT_EQ(table.text(fCaption), QStringLiteral("hello"));
    // The size is "hello\r\n", seven characters, divided by 1024.
    EXPECT_DOUBLE_EQ(table.number(fItemSize), 7.0 / 1024.0);
    EXPECT_EQ(table.text(fCopiedFrom), QStringLiteral("Editor - notes.txt"));
    EXPECT_EQ(table.text(fApplicationName), QStringLiteral("xclip"));
    EXPECT_EQ(table.integer(fContentType), 0);
    EXPECT_EQ(table.largeInt(fTimesUsed), 0);
    EXPECT_EQ(table.integer(fEventType), 0);
    EXPECT_EQ(table.integer(fWithReminder), 0);
    EXPECT_FALSE(table.boolean(fProtected));
    // The first record gets id 1, and no bulk update is left open after the append.
    EXPECT_EQ(table.integer(fID), 1);
    EXPECT_FALSE(t.table().inBulkUpdate());
}

// A text is kept with its blanks; one of blanks only is no item (nor is an HTML or rich text whose first
// line is blank).
TEST_F(AppendItemTest, BlankContentAppendsNothing)
{
    EXPECT_FALSE(AppendItem(t.state, QStringLiteral("   \r\n\t\r\n"), 0));
    EXPECT_FALSE(AppendItem(t.state, QString(), 0));
    // Kind 6 content that opens with a blank line is refused as well.
    EXPECT_FALSE(AppendItem(t.state, QStringLiteral("  \r\n{\\rtf1 x}"), 6, QStringLiteral("x")));
    EXPECT_EQ(t.table().storedCount(), 0);
    // Leading blank lines stay in the stored content, while the caption skips to "second".
    ASSERT_TRUE(AppendItem(t.state, QStringLiteral("   \r\nsecond\r\n"), 0));
    EXPECT_EQ(t.captured().text(fTheContent), QStringLiteral("   \r\nsecond\r\n"));
    EXPECT_EQ(t.captured().text(fCaption), QStringLiteral("second"));
}

TEST_F(AppendItemTest, HtmlTakesCaptionAndSourceAddress)
{
    const QString block = QStringLiteral("Version:0.9\r\nsourceurl:https://example.org/page\r\n<html><body><b>Hi</b> there</body></html>\r\n");
    ASSERT_TRUE(AppendItem(t.state, block, 5));
    EXPECT_EQ(t.captured().text(fCaption), QStringLiteral("Hi there"));
    EXPECT_EQ(t.captured().text(fCopiedFrom), QStringLiteral("https://example.org/page"));
    // The header key matches in lower case too, and an HTML block without an html line is not
    // appended.
    EXPECT_FALSE(AppendItem(t.state, QStringLiteral("Version:0.9\r\n<div>x</div>\r\n"), 5));
    EXPECT_EQ(t.table().storedCount(), 1);
}

TEST_F(AppendItemTest, SourceUrlSearchStopsAtMarkup)
{
    // A SourceURL after the markup is not read, so fCopiedFrom falls back to the trimmed window
    // title.
    const QString block = QStringLiteral("Version:0.9\r\n<html><body>x</body></html>\r\nSourceURL:http://late/\r\n");
    ASSERT_TRUE(AppendItem(t.state, block, 5));
    EXPECT_EQ(t.captured().text(fCopiedFrom), QStringLiteral("Editor - notes.txt"));
}

TEST_F(AppendItemTest, OwnerNotFoundFallsBackToOwnExecutable)
{
    // Without an owner pid, the application name is still filled in, but not from the process
    // list.
    t.source.ownerPid.reset();
    ASSERT_TRUE(AppendItem(t.state, QStringLiteral("x\r\n"), 0));
    EXPECT_FALSE(t.captured().text(fApplicationName).isEmpty());
    EXPECT_NE(t.captured().text(fApplicationName), QStringLiteral("xclip"));
}

TEST_F(AppendItemTest, FileItemTakesNameFolderAndSize)
{
    // A same-named file in the working folder must not be mistaken for this one: fCopiedFrom has
    // to be the folder from the given path. The 1536-byte file is expected to show 2.0.
    const QString path = t.writeFile(t.folders().program + QStringLiteral("src/report.txt"), QByteArray(1536, 'x'));
    t.writeFile(t.folders().working + QStringLiteral("report.txt"), QByteArray(1536, 'x'));
    ASSERT_TRUE(AppendItem(t.state, path + QStringLiteral("\r\n"), 9, QStringLiteral("report.txt")));
    EXPECT_EQ(t.captured().text(fCaption), QStringLiteral("report.txt"));
    EXPECT_EQ(t.captured().text(fCopiedFrom), t.folders().program + QStringLiteral("src/"));
    EXPECT_DOUBLE_EQ(t.captured().number(fItemSize), 2.0);
    EXPECT_EQ(t.captured().integer(fContentType), 9);
}

TEST_F(AppendItemTest, TouchAndFindContent)
{
    ASSERT_TRUE(AppendItem(t.state, QStringLiteral("one\r\n"), 0));
    ASSERT_TRUE(AppendItem(t.state, QStringLiteral("two\r\n"), 0));
    ASSERT_TRUE(AppendItem(t.state, QStringLiteral("one\r\n"), 0)); // a later duplicate, as an edit could leave
    t.state.capture.itemId = 2;
    // The lookup is case-sensitive. On a miss, the current id stays 2.
    EXPECT_FALSE(FindContent(t.state, QStringLiteral("ONE\r\n")));
    EXPECT_EQ(t.captured().integer(fID), 2) << "a failed lookup leaves the current item";
    ASSERT_TRUE(FindContent(t.state, QStringLiteral("one\r\n")));
    EXPECT_EQ(t.captured().integer(fID), 1) << "the first match in table order wins";

    // Both TouchItem calls add one to fTimesUsed. The call with true also sets the last-copied
    // caption and kind.
    t.clock = t.clock.addSecs(60);
    TouchItem(t.state, true);
    EXPECT_EQ(t.captured().largeInt(fTimesUsed), 1);
    EXPECT_EQ(t.lastCopiedCaption(), QStringLiteral("one"));
    EXPECT_EQ(t.lastCopiedKind(), 0);
    TouchItem(t.state, false);
    EXPECT_EQ(t.captured().largeInt(fTimesUsed), 2);
}

TEST_F(AppendItemTest, TouchWithoutCurrentItemDoesNothing)
{
    // Nothing was appended or found, so there is no current item, and nothing is reported as last
    // copied.
    TouchItem(t.state, true);
    EXPECT_FALSE(t.lastCopiedShown());
}

TEST(Lines, SplitAndJoinFormNormalText)
{
    // LF, CR and CRLF all become CRLF, and a final CRLF is added once. Empty input stays empty.
    // SplitLines keeps empty lines, and TrimBlanks also strips control characters such as \x01.
    EXPECT_EQ(NormalLines(QStringLiteral("a\nb\rc\r\nd")), QStringLiteral("a\r\nb\r\nc\r\nd\r\n"));
    EXPECT_EQ(NormalLines(QStringLiteral("a\r\n")), QStringLiteral("a\r\n"));
    EXPECT_EQ(NormalLines(QString()), QString());
    EXPECT_EQ(SplitLines(QStringLiteral("a\n\nb")), (QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")}));
    EXPECT_EQ(TrimBlanks(QStringLiteral("\t\x01 x y \r\n")), QStringLiteral("x y"));
}
