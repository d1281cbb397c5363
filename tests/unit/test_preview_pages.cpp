/*
 * Checks the preview helpers through their public functions, using real files written by TestState
 * where a helper reads from disk. It covers the text-or-binary test, text reading, cutting an HTML
 * clipboard block into a page, extension matching, the bounded folder listing, and the filter on
 * links that may leave the program. Each table-driven test loops over rows and tags every failed
 * expectation with the row's name, so the output names the failing case.
 */
#include "TestState.h"

#include "core/Errors.h"
#include "preview/HtmlPreviewPage.h"
#include "preview/PreviewExtensions.h"
#include "preview/PreviewLinks.h"
#include "preview/PreviewListings.h"
#include "preview/TextFileTest.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {
// The text test looks at the first 1000 bytes only, and at every one of them.
TEST(TextFileTest, FirstThousandBytesDecide)
{
    // Every row writes to the same path, and IsTextFile then reads that row's bytes.
    TestState t;
    // The two byte-0 rows pin the boundary. 999 letters and then a zero put the zero at the 1000th
    // byte, inside the window, so that file is binary. 1000 letters put it at the 1001st byte,
    // which is never read, so that file counts as text.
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
    // A file that cannot be opened throws IoError instead of being counted as either kind.
    EXPECT_THROW(IsTextFile(t.folders().temp + QStringLiteral("missing")), IoError);
}

TEST(TextFileTest, ReadsUtf8MarkedEncodingsAndLatin1)
{
    TestState t;
    const QString path = t.folders().temp + QStringLiteral("f.txt");
    t.writeFile(path, "caf\xC3\xA9");
    EXPECT_EQ(ReadTextFile(path), QStringLiteral("café"));
    // The same bytes behind a UTF-8 byte-order mark must give the same text, with the mark itself
    // dropped.
    t.writeFile(path, "\xEF\xBB\xBF" "caf\xC3\xA9");
    EXPECT_EQ(ReadTextFile(path), QStringLiteral("café"));
    // A lone 0xE9 is not valid UTF-8, so the reader must fall back to Latin-1, which gives the
    // same word.
    t.writeFile(path, "caf\xE9");
    EXPECT_EQ(ReadTextFile(path), QStringLiteral("café"));
}

// The published header layout: offsets point at "<html>" and just past "</html>".
QString htmlBlock(const QString &document)
{
    // The length is measured with ten zeros in both fields, the same width the real zero-padded
    // numbers take, so filling them in cannot shift the document. The header comes to 13 + 22 + 20
    // = 55 characters, which gives StartHTML 0000000055 and EndHTML 55 plus the document's length.
    const QString head = QStringLiteral("Version:0.9\r\nStartHTML:%1\r\nEndHTML:%2\r\n");
    const int headLength = head.arg(QStringLiteral("0000000000"), QStringLiteral("0000000000")).size();
    return head.arg(headLength, 10, 10, QLatin1Char('0')).arg(headLength + document.size(), 10, 10, QLatin1Char('0'))
           + document;
}

TEST(HtmlPreviewPage, CutsTheDocumentOutOfTheBlock)
{
    // Read as HeaderRules shows, start 55 falls on the header's last line feed, which trimming
    // drops, and the end falls on the document's last character. The expected page also loses the
    // fragment markers and their line breaks, and gains the UTF-8 head and a closing line break.
    const QString document = QStringLiteral("<html><body>\r\n<!--StartFragment-->Hi<!--EndFragment-->\r\n</body></html>");
    EXPECT_EQ(HtmlPreviewPage(htmlBlock(document)),
              QStringLiteral("<HTML><HEAD><meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\" /></head>"
                             "<body>Hi</body></html>\r\n"));
}

TEST(HtmlPreviewPage, HeaderRules)
{
    // In the offsets row the two header lines take 26 characters. Counting from 1, position 28 is
    // the second leading space and position 37 is the space after </b>, and trimming that slice
    // leaves <b>x</b>. A missing StartHTML line or a negative offset falls back to the whole
    // content, and an end before the start gives a null page.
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
    // Unlike a missing header or a negative number, each of these contents has a header value that
    // is not a plain whole number, and that is an error rather than a fallback to the whole
    // content.
    for (const char *content : {"StartHTML:12a\r\nEndHTML:20\r\n", "StartHTML:1\r\nEndHTML:\r\n", "Version:1 StartHTML:5\r\n"})
        EXPECT_THROW(HtmlPreviewPage(QString::fromLatin1(content)), IoError) << content;
}

TEST(PreviewExtensions, ComparedLowerCasedAndExactly)
{
    // The argument is lower-cased and compared whole with a dotted extension. So case does not
    // matter, but the leading dot does, and a longer name such as .xhtml is no match.
    EXPECT_TRUE(IsOfficeDocumentExtension(QStringLiteral(".XLSX")));
    EXPECT_TRUE(IsMediaFileExtension(QStringLiteral(".SWF")));
    EXPECT_TRUE(IsPageFileExtension(QStringLiteral(".Htm")));
    EXPECT_FALSE(IsPageFileExtension(QStringLiteral(".xhtml")));
    EXPECT_FALSE(IsOfficeDocumentExtension(QStringLiteral("docx")));
    // Only the last dot of the file name counts, and its case is kept; the dot in the folder a.b
    // is ignored, so README has no extension.
    EXPECT_EQ(FileExtension(QStringLiteral("/a.b/report.tar.GZ")), QStringLiteral(".GZ"));
    EXPECT_EQ(FileExtension(QStringLiteral("/a.b/README")), QString());
}

TEST(PreviewListings, SeparatorRule)
{
    // A separator line appears when the first argument is above one or when entries follow it;
    // with neither, the result is empty.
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
    // The link points back at root. The listing names it as an entry but must not walk into it, or
    // the walk would never end.
    ASSERT_TRUE(QFile::link(root, root + QStringLiteral("a/loop")));
    const FolderListingResult result = FolderListing(root);
    QStringList listing = result.entries;
    listing.sort();
    EXPECT_EQ(listing, (QStringList{root + ".hidden", root + "a", root + "a/b", root + "a/b/c.txt", root + "a/loop"}));
    EXPECT_EQ(result.more, 0);
    EXPECT_TRUE(result.moreExact);
    // With nothing left out, the end line is empty whichever format is given.
    EXPECT_EQ(ListingEndLine(result, QStringLiteral("... and %1 more"), QStringLiteral("at least %1")), QString());
}

// A caption naming "/" must not list the whole disk: the entries, the depth and the count are bounded,
// and the end line says what was left out.
TEST(PreviewListings, FolderListingIsBounded)
{
    TestState t;
    const QString root = t.folders().temp + QStringLiteral("root");
    for (const char *file : {"a/1", "a/2", "b/c/d/deep", "e"})
        t.writeFile(root + QLatin1Char('/') + QLatin1String(file), "x");
    // Entries in walk order: a, a/1, a/2, b, b/c, b/c/d, b/c/d/deep, e (8), siblings in any order.
    struct Row
    {
        const char *name;
        // In the entries row, listing stops at 3 of the 8 entries, and the other 5 are still
        // counted exactly. In the count row, the third limit ends that counting early, so the 3
        // counted are only a lower bound.
        ListingLimits limits;
        int listed;
        qint64 more;
        bool exact;
        QString end;
    } rows[] = {
        {"all", {100, 32, 100}, 8, 0, true, QString()},
        {"entries", {3, 32, 100}, 3, 5, true, QStringLiteral("... and 5 more")},
        {"count", {3, 32, 2}, 3, 3, false, QStringLiteral("... and at least 3 more")},
        {"depth", {100, 2, 100}, 6, 0, false, QStringLiteral("... and at least 1 more")},
    };
    // In the depth row, root has no trailing slash, so a counts one slash and b/c/d three. With
    // maxDepth 2, the six entries a, a/1, a/2, b, b/c and e remain; b/c/d is counted as one more
    // but not entered, so the end line says at least 1.
    for (const Row &row : rows) {
        const FolderListingResult result = FolderListing(root, row.limits);
        EXPECT_EQ(result.entries.size(), row.listed) << row.name;
        EXPECT_EQ(result.more, row.more) << row.name;
        EXPECT_EQ(result.moreExact, row.exact) << row.name;
        EXPECT_EQ(ListingEndLine(result, QStringLiteral("... and %1 more"), QStringLiteral("... and at least %1 more")),
                  row.end)
            << row.name;
        // Every listed entry must respect the depth limit, whatever order the siblings came in.
        for (const QString &entry : result.entries)
            EXPECT_LE(entry.mid(root.size()).count(QLatin1Char('/')), row.limits.maxDepth) << row.name;
    }
    // An abandoned walk stops at once.
    const std::atomic_bool cancelled{true};
    // The flag is already set before the call, so no entry is listed and the result says the walk
    // was cancelled.
    const FolderListingResult abandoned = FolderListing(root, {}, &cancelled);
    EXPECT_TRUE(abandoned.cancelled);
    EXPECT_TRUE(abandoned.entries.isEmpty());
}

// A text file read in part ends at a whole character, in every encoding a byte-order mark names.
TEST(TextFileTest, ReadInPartEndsAtAWholeCharacter)
{
    TestState t;
    // The text mixes characters of one, two, three and four UTF-8 bytes, and the last of these is
    // a surrogate pair in UTF-16, so a limit can fall inside a character in every row.
    const QString text = QStringLiteral("a\u00e9\u20ac\U0001F600z");
    struct Row
    {
        const char *name;
        QByteArray bytes;
    } rows[] = {
        {"UTF-8", text.toUtf8()},
        {"UTF-8 marked", "\xEF\xBB\xBF" + text.toUtf8()},
        {"UTF-16LE", QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2)},
    };
    for (const Row &row : rows) {
        const QString path = t.writeFile(t.folders().temp + QStringLiteral("part.txt"), row.bytes);
        // Every byte limit short of the whole file must report a cut and return a prefix of the
        // text. In plain UTF-8, a limit of 4 covers a, é and the first byte of €, so returning a
        // half character or a replacement for it would fail startsWith.
        for (qint64 max = 1; max < row.bytes.size(); ++max) {
            bool cut = false;
            const QString read = ReadTextFile(path, max, &cut);
            EXPECT_TRUE(cut) << row.name << " " << max;
            EXPECT_TRUE(text.startsWith(read)) << row.name << " " << max << ": " << read.toStdString();
        }
        bool cut = true;
        // Reading exactly the file's size gives the whole text and no cut.
        EXPECT_EQ(ReadTextFile(path, row.bytes.size(), &cut), text) << row.name;
        EXPECT_FALSE(cut) << row.name;
    }
}

// Links leave the program only as web, file-transfer or mail addresses, and a mail link never attaches
// a file.
TEST(PreviewLinks, OnlyWebAndMailLinksLeaveTheProgram)
{
    struct Row
    {
        // The mail rows require that attach and attachment parameters be dropped whatever their
        // case, even with a percent-encoded name, while the other parameters stay in order. HTTP
        // is lower-cased, and the other schemes listed, like the relative link, are refused.
        const char *link;
        const char *external; // empty: refused
        bool page;
    } rows[] = {
        {"https://example.org/a?b=1", "https://example.org/a?b=1", true},
        {"HTTP://example.org/", "http://example.org/", true},
        {"ftp://example.org/f", "ftp://example.org/f", false},
        {"mailto:a@b.org?subject=Hi", "mailto:a@b.org?subject=Hi", false},
        {"mailto:a@b.org?attach=/etc/passwd", "mailto:a@b.org", false},
        {"mailto:a@b.org?subject=Hi&ATTACHMENT=file:///home/u/.ssh/id_rsa&body=x", "mailto:a@b.org?subject=Hi&body=x",
         false},
        {"mailto:a@b.org?%61ttach=%2Fetc%2Fshadow", "mailto:a@b.org", false},
        {"file:///etc/passwd", "", false},
        {"javascript:alert(1)", "", false},
        {"steam://run/1", "", false},
        {"x-custom:open", "", false},
        {"smb://host/share", "", false},
        {"relative/page.html", "", false},
        {"http:///nohost", "http:///nohost", false},
    };
    for (const Row &row : rows) {
        const QUrl url(QString::fromLatin1(row.link));
        // A refused link comes back as an empty URL, whose fully encoded string is empty, so it
        // matches an empty expected string.
        EXPECT_EQ(ExternalLink(url).toString(QUrl::FullyEncoded), QString::fromLatin1(row.external)) << row.link;
        // A link is openable exactly when it has an external form. Only the http and https rows
        // with a host are viewable pages, so the ftp, mail and host-less http links are openable
        // but not viewable.
        EXPECT_EQ(IsOpenableLink(url), *row.external != 0) << row.link;
        EXPECT_EQ(IsViewablePage(url), row.page) << row.link;
    }
}
}
