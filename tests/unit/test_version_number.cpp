// The site's version text is outside input: only a plain number (or the dotted form) counts.
#include "update/VersionNumber.h"
#include "core/Version.h"

#include <QList>

#include <gtest/gtest.h>

namespace {
// The number is the dotted version with its dots left out, so "1.7.1" gives 171.
TEST(VersionNumber, TheRunningVersionHasItsDotsLeftOut)
{
    EXPECT_EQ(RunningVersionNumber(), VersionNumberFromDotted(QStringLiteral(HOARDLY_VERSION)));
    EXPECT_EQ(VersionNumberFromDotted(QStringLiteral("1.7.1")), 171);
    EXPECT_GT(RunningVersionNumber(), 0);
}

// Accepted: surrounding whitespace, a leading zero ("0172" gives 172) and the dotted form; refused
// with -1: signs, inner spaces, hex, exponents, empty dotted parts, ten digits or more (999999999
// passes, 1000000000 does not) and HTML. Only the first 1 KB is read: 1020 spaces plus "172" is
// 1023 bytes and passes, while 1022 spaces plus "172" is 1025 and is refused.
TEST(VersionNumber, ReadsTheSitesTextOrRefusesIt)
{
    struct Case
    {
        QByteArray text;
        int expected;
    };
    const QList<Case> cases = {
        {"171", 171},
        {"  171 \r\n", 171},
        {"\t172\n\n", 172},
        {"\xEF\xBB\xBF" "172\r\n", 172},
        {"1.7.2", 172},
        {" 1.7.2\n", 172},
        {"0172", 172},
        {"999999999", 999999999},
        {"", -1},
        {"   \r\n", -1},
        {"-172", -1},
        {"+172", -1},
        {"17 2", -1},
        {"172abc", -1},
        {"0x10", -1},
        {"1..7", -1},
        {".172", -1},
        {"172.", -1},
        {"1.7.x", -1},
        {"1e3", -1},
        {"1000000000", -1},
        {"99999999999999999999", -1},
        {QByteArray("17\0" "2", 4), -1},
        {"\xEF\xBC\x91\xEF\xBC\x97\xEF\xBC\x92", -1}, // full-width digits
        {"<html><body>Not found</body></html>", -1},
        {QByteArray(1024, ' ') , -1},
        {QByteArray(1020, ' ') + "172", 172},
        {QByteArray(1022, ' ') + "172", -1}, // past 1 KB
        {"\xFF\xFE" "1\0" "7\0" "2\0", -1},
    };
    // Failures print the text as hex because several cases hold bytes that do not print.
    for (const Case &c : cases)
        EXPECT_EQ(ParseVersionText(c.text), c.expected) << c.text.toHex().toStdString();
}
}
