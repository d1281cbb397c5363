/*
 * Tests how HTML is wrapped into a clipboard block whose text header gives byte offsets, how such
 * blocks are read back, how clipboard text is decoded, and how the source address is read.
 * BuildHtmlFormatBlock writes the header and the HTML. ReadHtmlFormatBlock parses the header and
 * cuts out the html and fragment bytes, giving -1 for any offset it cannot rely on.
 * expectConsistent checks the rules that every built block must keep, and GetSourceUrl looks for
 * the address only among the header lines.
 */
#include "capture/SourceDetection.h"
#include "core/SharedState.h"
#include "core/text/HtmlClipboardBlock.h"
#include "core/text/TextLines.h"

#include <gtest/gtest.h>

#include <QtPrinters.h>

namespace {
// Appends the raw UTF-16 code units of s, two bytes each, so the byte count is s.size() * 2; with
// bom, the FF FE mark comes first.
QByteArray utf16le(const QString &s, bool bom)
{
    QByteArray bytes = bom ? QByteArray("\xFF\xFE", 2) : QByteArray();
    return bytes + QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
}

// The offsets must point at the bytes they name.
void expectConsistent(const QByteArray &block)
{
    const HtmlFormatBlock read = ReadHtmlFormatBlock(block);
    ASSERT_GE(read.startHtml, 0);
    EXPECT_EQ(read.endHtml, block.size());
    EXPECT_LE(read.startHtml, read.startFragment);
    EXPECT_LE(read.startFragment, read.endFragment);
    EXPECT_LE(read.endFragment, read.endHtml);
    // NormalLines leaves the built block unchanged, so the offsets were counted on exactly the
    // bytes that are stored.
    EXPECT_EQ(QString::fromUtf8(block), NormalLines(QString::fromUtf8(block))) << "stored as it is";
}
}

TEST(HtmlFormatBlock, WrapsAFragmentWithByteOffsets)
{
    const QString fragment = QStringLiteral("<p>Grüße – 😀</p>\n<p>zwei</p>");
    const QByteArray block = BuildHtmlFormatBlock(fragment);
    expectConsistent(block);
    const HtmlFormatBlock read = ReadHtmlFormatBlock(block);
    EXPECT_EQ(read.version, QStringLiteral("0.9"));
    // 105 is the header's length in bytes when no SourceURL line is written, which is why "<html>"
    // is found at that very byte.
    EXPECT_EQ(read.startHtml, 105);
    EXPECT_TRUE(read.sourceUrl.isEmpty());
    // The fragment's bare \n comes back as \r\n, and the offsets count each non-ASCII character by
    // its UTF-8 byte length.
    EXPECT_EQ(read.fragment, QStringLiteral("<p>Grüße – 😀</p>\r\n<p>zwei</p>").toUtf8());
    EXPECT_TRUE(read.html.startsWith("<html>\r\n<body>\r\n<!--StartFragment--><p>"));
    EXPECT_TRUE(read.html.endsWith("<!--EndFragment-->\r\n</body>\r\n</html>\r\n"));
    EXPECT_EQ(block.indexOf("<html>"), 105);
}

TEST(HtmlFormatBlock, SourceUrlLineMovesTheOffsets)
{
    HtmlFormatOptions options;
    options.sourceUrl = QStringLiteral(" https://example.org/straße?q=1\nTitle ");
    const QByteArray block = BuildHtmlFormatBlock(QStringLiteral("<b>x</b>"), options);
    expectConsistent(block);
    const HtmlFormatBlock read = ReadHtmlFormatBlock(block);
    EXPECT_EQ(read.sourceUrl, QStringLiteral("https://example.org/straße?q=1"));
    // Spaces around the address are trimmed and only its first line is kept. Every offset then
    // moves by that SourceURL line's byte length, with ß counted as two bytes.
    EXPECT_EQ(read.startHtml, 105 + QByteArray("SourceURL:https://example.org/straße?q=1\r\n").size());
    EXPECT_EQ(read.fragment, QByteArray("<b>x</b>"));
}

TEST(HtmlFormatBlock, KeepsAWholeDocumentAndFindsItsFragment)
{
    const struct
    {
        const char *page;
        const char *fragment;
        const char *htmlStart;
    } cases[] = {
        {"<html><body>\n<!--StartFragment--><i>é</i><!--EndFragment-->\n</body>\n</html>", "<i>é</i>", "<html><body>"},
        {"<!DOCTYPE html><html><body class=\"x\"><p>b</p></body></html>", "<p>b</p>", "<!DOCTYPE html>\r\n<html>"},
        {" \n <HTML><head></head>no body</HTML>", nullptr, "<HTML><head>"},
    };
    // A whole page is kept, not wrapped a second time, so the count of "<html" stays the same. The
    // fragment is the text between the markers, else the body's content, else the whole html. A
    // line break is put after a doctype, and leading white space is dropped.
    for (const auto &c : cases) {
        const QByteArray block = BuildHtmlFormatBlock(QString::fromUtf8(c.page));
        SCOPED_TRACE(c.page);
        expectConsistent(block);
        const HtmlFormatBlock read = ReadHtmlFormatBlock(block);
        EXPECT_TRUE(read.html.startsWith(c.htmlStart));
        EXPECT_EQ(read.html.count("<html"), QByteArray(c.page).count("<html"));
        EXPECT_EQ(read.fragment, c.fragment ? QByteArray(c.fragment) : read.html);
    }
}

TEST(HtmlFormatBlock, CopyBackLayout)
{
    // In the copy-back form, StartHTML equals StartFragment and there is no wrapper. The header is
    // 13+20+18+24+22 = 97 bytes, and "<b>ä</b>" is 9 bytes plus the trailing \r\n, so EndHTML = 97
    // + 11 = 108.
    const QByteArray block = BuildHtmlFormatBlock(QStringLiteral("<b>ä</b>"), HtmlFormatOptions::forCopyBack());
    EXPECT_EQ(block, QByteArray("Version:0.9\r\nStartHTML:00000097\r\nEndHTML:00000108\r\nStartFragment:00000097\r\n"
                                "EndFragment:00000108\r\n<b>\xC3\xA4</b>\r\n"));
    // Input that is only white space, or that becomes empty once it is cut at its first NUL, gives
    // no block at all.
    EXPECT_TRUE(BuildHtmlFormatBlock(QStringLiteral(" \r\n")).isEmpty());
    EXPECT_TRUE(BuildHtmlFormatBlock(QString::fromUtf8("\0<b>x</b>", 9)).isEmpty()) << "cut at the first NUL";
}

TEST(HtmlFormatBlock, ReaderToleratesBrokenHeaders)
{
    // Each header the reader cannot rely on gives -1: an EndHTML past the end, a negative
    // StartHTML, or a start after its end. Names match in any letter case, an unparsable
    // StartFragment leaves only that offset at -1, and leading zeros still read as 9.
    const struct
    {
        const char *block;
        qint64 startHtml;
        qint64 startFragment;
    } cases[] = {
        {"", -1, -1},
        {"garbage without colons", -1, -1},
        {"StartHTML:5\r\nEndHTML:999999\r\n<html>", -1, -1},
        {"StartHTML:-1\r\nEndHTML:3\r\n", -1, -1},
        {"StartHTML:30\r\nEndHTML:20\r\n<html>xxxxxxxxxxxxxxxxxxxxxxxx", -1, -1},
        {"starthtml:0\r\nendhtml:10\r\nStartFragment:x\r\n", 0, -1},
        {"Version:1.0\r\nStartHTML:00000000000000000000000000000000000000000000009\r\nEndHTML:9\r\n", 9, -1},
    };
    for (const auto &c : cases) {
        const HtmlFormatBlock read = ReadHtmlFormatBlock(QByteArray(c.block));
        EXPECT_EQ(read.startHtml, c.startHtml) << c.block;
        EXPECT_EQ(read.startFragment, c.startFragment) << c.block;
    }
}

TEST(ClipboardText, DecodesUtf16AndUtf8UpToTheFirstNul)
{
    const QString text = QStringLiteral("https://example.org/ü");
    EXPECT_EQ(DecodeClipboardText(utf16le(text, true)), text);
    EXPECT_EQ(DecodeClipboardText(utf16le(text, false)), text);
    EXPECT_EQ(DecodeClipboardText(text.toUtf8()), text);
    EXPECT_EQ(DecodeClipboardText(QByteArray("\xEF\xBB\xBFok\0rest", 9)), QStringLiteral("ok"));
    // Only the first line of the UTF-16 text is taken as the address, and empty input gives a null
    // string.
    EXPECT_EQ(SourceUrlFromMozUrl(utf16le(text + QStringLiteral("\nPage title"), false)), text);
    EXPECT_EQ(SourceUrlFromMozUrl(QByteArray()), QString());
}

TEST(SourceUrl, ComesFromTheHeaderOnly)
{
    SharedState state; // no source info: the fallback title is empty
    const struct
    {
        QStringList lines;
        const char *url;
    } cases[] = {
        {{"Version:0.9", "SourceURL:https://a.example/"}, "https://a.example/"},
        {{"Version:0.9", "sourceurl:http://b.example/x"}, "http://b.example/x"},
        {{"Version:0.9", "<html>", "SourceURL:https://late/"}, ""},
        {{"Version:0.9", "StartHTML:105"}, ""},
    };
    // Header names match in any letter case, but a SourceURL line that comes after the HTML has
    // begun is not read.
    for (const auto &c : cases)
        EXPECT_EQ(GetSourceUrl(state, c.lines), QString::fromUtf8(c.url)) << c.lines.join(QLatin1Char('|')).toStdString();
    // A block from the builder gives its own address back.
    HtmlFormatOptions options;
    options.sourceUrl = QStringLiteral("https://c.example/page");
    const QStringList lines = SplitLines(QString::fromUtf8(BuildHtmlFormatBlock(QStringLiteral("<b>x</b>"), options)));
    EXPECT_EQ(GetSourceUrl(state, lines), options.sourceUrl);
}
