/*
 * Tests each step a downloaded language passes before it is kept. The site's list is decoded by
 * its byte order mark and split into offered and refused names. A name must be plain before it
 * becomes a URL or a file name, the downloaded bytes are classified, and only then is the file
 * written, owner-only, into the settings folder. Most tests are tables of inputs with their
 * expected answer, so a new edge case is one more row.
 */
#include "core/Errors.h"
#include "core/files/AtomicFile.h"
#include "core/settings/LanguageFile.h"
#include "core/settings/LanguageFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {
QByteArray utf16(const QString &text)
{
    // Starts with the UTF-16 little-endian byte order mark, then writes each code unit low byte
    // first to match it.
    QByteArray bytes("\xFF\xFE", 2);
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}
} // namespace

TEST(LanguageFiles, OnlyPlainNamesBecomeFileNames)
{
    // Plain here means: not empty, at most 64 characters, no leading or trailing space, and no
    // slash or backslash. It also rules out ".." anywhere or a leading ".", and any control
    // character, line separator or lone surrogate. Accented and CJK letters, parentheses and inner
    // spaces are allowed.
    const struct
    {
        QString name;
        bool plain;
    } cases[] = {
        {QStringLiteral("German"), true},
        {QStringLiteral("Portugu\u00eas (Brasil)"), true},
        {QStringLiteral("\u65e5\u672c\u8a9e"), true},
        {QString(64, QLatin1Char('x')), true},
        {QString(65, QLatin1Char('x')), false},
        {QString(), false},
        {QStringLiteral("../../x"), false},
        {QStringLiteral(".."), false},
        {QStringLiteral("a..b"), false},
        {QStringLiteral("a/b"), false},
        {QStringLiteral("/etc/passwd"), false},
        {QStringLiteral("a\\b"), false},
        {QStringLiteral(".hidden"), false},
        {QStringLiteral("."), false},
        {QStringLiteral("tab\there"), false},
        {QStringLiteral("line\nbreak"), false},
        {QStringLiteral("nul") + QChar(0) + QStringLiteral("x"), false},
        {QStringLiteral("del\x7F"), false},
        {QStringLiteral("c1") + QChar(0x85), false},
        {QStringLiteral("sep") + QChar(0x2028), false},
        {QStringLiteral("lone") + QChar(0xD800), false},
        {QStringLiteral(" German"), false},
        {QStringLiteral("German "), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LanguageFiles::IsPlainName(c.name), c.plain) << c.name.toStdString();
}

TEST(LanguageFiles, ListKeepsPlainNamesAndRefusesTheOthers)
{
    // Names are trimmed, blank lines and the repeated German are dropped, and CRLF endings are
    // handled. Each bad line goes to refused in the order it was met.
    const QByteArray body = "German\r\n\r\n  French  \n../../x\na/b\nGerman\n" + QByteArray(65, 'y')
                            + "\nctl\x01name\n..\\evil\n";
    const LanguageFiles::Offered offered = LanguageFiles::ParseList(body);
    EXPECT_EQ(offered.names, (QStringList{QStringLiteral("German"), QStringLiteral("French")}));
    EXPECT_EQ(offered.refused, (QStringList{QStringLiteral("../../x"), QStringLiteral("a/b"), QString(65, QLatin1Char('y')),
                                            QStringLiteral("ctl\x01name"), QStringLiteral("..\\evil")}));
}

TEST(LanguageFiles, ListTextFollowsItsMark)
{
    const struct
    {
        QByteArray body;
        QStringList names;
    } cases[] = {
        {QByteArray("\xEF\xBB\xBF") + "Fran\xC3\xA7" "ais\n", {QStringLiteral("Fran\u00e7ais")}},
        {utf16(QStringLiteral("Deutsch\r\nFran\u00e7ais\r\n")), {QStringLiteral("Deutsch"), QStringLiteral("Fran\u00e7ais")}},
        {QByteArray("Fran\xC3\xA7" "ais"), {QStringLiteral("Fran\u00e7ais")}},
        {QByteArray("Fran\xE7" "ais"), {QStringLiteral("Fran\u00e7ais")}}, // not UTF-8: Latin-1
        {QByteArray(), {}},
        {QByteArray("\n\r\n  \n"), {}},
    };
    // Without a mark, valid UTF-8 is read as UTF-8 and anything else as Latin-1. An empty or
    // all-blank body offers nothing.
    for (const auto &c : cases)
        EXPECT_EQ(LanguageFiles::ParseList(c.body).names, c.names) << c.body.toHex().toStdString();
}

TEST(LanguageFiles, ChecksThatBytesAreALanguageFile)
{
    using P = LanguageFiles::Problem;
    // UTF-8 with or without a mark and marked UTF-16 pass. Invalid Unicode, an odd-length UTF-16
    // body and a lone surrogate are NotUnicodeText, and embedded NUL bytes are BinaryData. Text
    // without a key in a [Strings] section, such as an error page, another section, a comment-only
    // section or nothing at all, is NoTranslations. The explicit length 15 keeps the three NUL
    // bytes, which a plain literal would cut off.
    const struct
    {
        QByteArray bytes;
        P problem;
    } cases[] = {
        {"[Strings]\nSettings=Einstellungen\n", P::None},
        {"\xEF\xBB\xBF[Strings]\r\nSettings=R\xC3\xA9glages\r\n", P::None},
        {utf16(QStringLiteral("[Strings]\r\nSettings=R\u00e9glages\r\n")), P::None},
        {"[Strings]\nSettings=R\xE9glages\n", P::NotUnicodeText},                          // Latin-1
        {"[Strings]\nSettings=\xC3\n", P::NotUnicodeText},                                  // cut UTF-8
        {utf16(QStringLiteral("[Strings]\r\nA=B")) + "x", P::NotUnicodeText},               // odd length
        {utf16(QStringLiteral("[Strings]\r\nA=") + QChar(0xDC00)), P::NotUnicodeText},      // lone surrogate
        {QByteArray("[Strings]\nA=B\n\0\0\0", 15), P::BinaryData},
        {"<html><body><h1>404 Not Found</h1></body></html>\n", P::NoTranslations},
        {"[Other]\nSettings=Einstellungen\n", P::NoTranslations},
        {"[Strings]\n; only a comment\n", P::NoTranslations},
        {"", P::NoTranslations},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LanguageFiles::Check(c.bytes), c.problem) << c.bytes.left(40).toStdString();
}

TEST(LanguageFiles, AddressesLieBelowTheSite)
{
    const QUrl base(QStringLiteral("https://127.0.0.1:8443/"));
    // The list and every file live under translations/ below the site root.
    EXPECT_EQ(LanguageFiles::ListUrl(base).toString(), QStringLiteral("https://127.0.0.1:8443/translations/translations.txt"));
    EXPECT_EQ(LanguageFiles::FileUrl(base, QStringLiteral("German")).toString(),
              QStringLiteral("https://127.0.0.1:8443/translations/German.clf"));
    // Characters that would start a query or a fragment stay in the file's name.
    const QUrl odd = LanguageFiles::FileUrl(base, QStringLiteral("Fran\u00e7ais #2?x"));
    EXPECT_EQ(odd.path(), QStringLiteral("/translations/Fran\u00e7ais #2?x.clf"));
    EXPECT_FALSE(odd.hasQuery());
    EXPECT_FALSE(odd.hasFragment());
    // The host stays the site's own, so nothing in a name can redirect the request.
    EXPECT_EQ(odd.host(), QStringLiteral("127.0.0.1"));
}

TEST(LanguageFiles, StoresWholeOwnerOnlyFilesAndRefusesOtherNames)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/settings/");
    ASSERT_TRUE(QDir().mkpath(folder));
    // An old German file exists, so Store is seen to replace it whole.
    WriteFileAtomically(folder + QStringLiteral("German.clf"), "[Strings]\nold=alt\n");

    LanguageFiles::Store(folder, QStringLiteral("German"), "[Strings]\nnew=neu\n");
    EXPECT_EQ(ReadWholeFile(folder + QStringLiteral("German.clf")), QByteArray("[Strings]\nnew=neu\n"));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(folder + QStringLiteral("German.clf")).constData(), &info), 0);
    // The permission bits must be exactly owner read and write.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Names that are not plain throw IoError instead of writing anything.
    for (const QString &name : {QStringLiteral("../x"), QStringLiteral("a/b"), QString()})
        EXPECT_THROW(LanguageFiles::Store(folder, name, "[Strings]\na=b\n"), IoError) << name.toStdString();
    // Nothing but the one file lies in or beside the settings folder.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("German.clf")});
    // The parent folder is checked too, since a "../x" that got through would land there.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST(LanguageFiles, PrintableNamesShowNoControlCharacters)
{
    // The escape character becomes U+FFFD while the printable rest stays as it was.
    EXPECT_EQ(LanguageFiles::Printable(QStringLiteral("a\x1b[2Jb")), QStringLiteral("a\uFFFD[2Jb"));
    const QString shown = LanguageFiles::Printable(QString(500, QLatin1Char('z')));
    // A 500-character name is cut to under 100 characters and ends with "...".
    EXPECT_LT(shown.size(), 100);
    EXPECT_TRUE(shown.endsWith(QStringLiteral("...")));
}
