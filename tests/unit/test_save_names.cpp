/*
 * Tests ProposeSaveName, which derives the default file name and suffix a save dialog is offered
 * from an item's kind and caption, and SafeFileName, which turns a caption into one file name. The
 * first test maps each kind to its name, including how e-mail and URL captions are cut. The second
 * feeds captions that would leave the chosen folder or break a file system and checks the rules
 * every result keeps: no slash, not "." or "..", at most 255 UTF-8 bytes, no control characters.
 */
#include "commands/SaveNames.h"
#include "core/repository/ItemTable.h"

#include <gtest/gtest.h>

namespace {
// Only kind and caption are set; the proposals here depend on nothing else.
ItemRecord item(int kind, const QString &caption)
{
    ItemRecord r;
    r.values[fContentType] = kind;
    r.values[fCaption] = caption;
    return r;
}
}

TEST(ProposeSaveName, FollowsTheKindOfItem)
{
    struct Case
    {
        int kind;
        const char *caption;
        const char *name;
        const char *suffix;
    };
    // Text, HTML and rich text get fixed names whatever the caption; file, folder and picture
    // kinds keep the caption.
    const Case cases[] = {
        {0, "some text", "Clipboard.txt", "txt"},
        {5, "<b>x</b>", "Clipboard.html", "html"},
        {6, "rich", "RichText.rtf", "rtf"},
        // e-mail addresses lose their display name and angle brackets
        {4, "John Smith <john@example.com>", "john@example.com", ""},
        {4, "jane@example.org", "jane@example.org", ""},
        // a URL: after the first ".", cut before the first "/"; empty when no "/" follows
        {4, "https://www.example.com/page/x.html", "example.com", ""},
        {4, "www.example.com", "", ""},
        {4, "http://localhost/x", "localhost", ""},
        // files and pictures: the caption, with up to five characters of its extension
        {7, "report.pdf", "report.pdf", "pdf"},
        {3, "image7.jpg", "image7.jpg", "jpg"},
        {9, "archive.tar.bz2", "archive.tar.bz2", "bz2"},
        {9, "data.abcdefgh", "data.abcdefgh", "abcde"},
        {1, "README", "README", ""},
        {2, "Photos", "Photos", ""},
    };
    for (const Case &c : cases) {
        // The suffix is at most five characters of the last extension: data.abcdefgh gives abcde,
        // archive.tar.bz2 gives bz2.
        const ProposedSaveName p = ProposeSaveName(item(c.kind, QString::fromUtf8(c.caption)));
        EXPECT_EQ(p.fileName, QString::fromUtf8(c.name)) << c.caption;
        EXPECT_EQ(p.defaultSuffix, QString::fromUtf8(c.suffix)) << c.caption;
    }
}

TEST(ProposeSaveName, HostileCaptionsNeverLeaveTheChosenFolder)
{
    // 300 two-byte characters plus .txt make 604 UTF-8 bytes, far over the 255-byte limit checked
    // below.
    const QString longName = QString(300, QChar(0x00e9)) + QStringLiteral(".txt"); // 2 bytes each in UTF-8
    struct Case
    {
        int kind;
        QString caption;
    };
    const Case cases[] = {
        {7, QStringLiteral("..")},
        {7, QStringLiteral(".")},
        {7, QString()},
        {7, QStringLiteral("/")},
        {7, QStringLiteral("../../etc/passwd")},
        {7, QStringLiteral("a\nb\tc")},
        {4, QStringLiteral("https://evil.example.com/../../x")},
        {4, QStringLiteral("x <../../y@z.com>")},
        {7, longName},
    };
    for (const Case &c : cases) {
        const QString name = ProposeSaveName(item(c.kind, c.caption)).fileName;
        EXPECT_FALSE(name.contains(QLatin1Char('/'))) << name.toStdString();
        EXPECT_NE(name, QStringLiteral(".."));
        EXPECT_NE(name, QStringLiteral("."));
        EXPECT_LE(name.toUtf8().size(), 255) << c.caption.left(20).toStdString();
        for (const QChar ch : name)
            EXPECT_GE(ch.unicode(), 0x20) << name.toStdString();
    }
    // A long name keeps its extension and whole characters.
    const QString cut = SafeFileName(longName);
    EXPECT_TRUE(cut.endsWith(QStringLiteral(".txt")));
    // 254, not 255: .txt takes 4 bytes, leaving 251, and only 250 of them hold whole two-byte
    // characters, so 125 characters plus .txt remain.
    EXPECT_EQ(cut.toUtf8().size(), 254);
    // A four-byte character then 200 three-byte ones, 604 bytes; the cut must not split the
    // surrogate pair, so the last unit is never a lone high surrogate.
    const QString emoji = SafeFileName(QString(200, QChar(0x263a)).prepend(QString::fromUtf8("\xF0\x9F\x98\x80")));
    EXPECT_LE(emoji.toUtf8().size(), 255);
    EXPECT_FALSE(emoji.back().isHighSurrogate());
}
