#include "items/LikePattern.h"

#include <gtest/gtest.h>

namespace {
struct LikeCase
{
    const char *pattern;
    const char *text;
    bool matches;
};

class LikePatternCases : public ::testing::TestWithParam<LikeCase>
{
};

TEST_P(LikePatternCases, MatchesAsTheFilterBoxPromises)
{
    const LikeCase &c = GetParam();
    EXPECT_EQ(LikePattern(QString::fromUtf8(c.pattern)).matches(QString::fromUtf8(c.text)), c.matches)
        << c.pattern << " on " << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LikePatternCases,
    ::testing::Values(
        // The box's own form: anywhere in the caption, any letter case.
        LikeCase{"%invoice%", "Invoice 2026-03.pdf", true}, LikeCase{"%INVOICE%", "my invoice", true},
        LikeCase{"%invoice%", "invoic", false}, LikeCase{"%%", "", true}, LikeCase{"%x%", "", false},
        // "_" is exactly one character between two letters, in any case.
        LikeCase{"%a_c%", "xxABCxx", true}, LikeCase{"%a_c%", "a-c", true}, LikeCase{"%a_c%", "ac", false},
        LikeCase{"%a_c%", "abbc", false}, LikeCase{"%__%", "x", false}, LikeCase{"%__%", "xy", true},
        // Several runs: each must follow the previous, in order.
        LikeCase{"%one%two%", "one, then two", true}, LikeCase{"%one%two%", "two before one", false},
        LikeCase{"%ab%ab%", "ab", false}, LikeCase{"%ab%ab%", "abab", true},
        // Anchored ends when the pattern does not start or end with "%".
        LikeCase{"abc", "abc", true}, LikeCase{"abc", "abcd", false}, LikeCase{"abc%", "abcd", true},
        LikeCase{"%bcd", "abcd", true}, LikeCase{"%bcd", "abcde", false}, LikeCase{"a%a", "a", false},
        LikeCase{"a%a", "aa", true}, LikeCase{"_", "é", true},
        // Non-Latin letters fold too; a "%" in the text is just a character for a "%" run.
        LikeCase{"%ÄRGER%", "kein ärger hier", true}, LikeCase{"%50%%", "50% off", true},
        // A leftmost match must not hide a later one that fits the anchored end.
        LikeCase{"%a_%b", "a1 a2b", true}, LikeCase{"%x_y%z", "x1y x2y z", true}));

TEST(LikePattern, NullAndEmptyCaptionsMatchAlike)
{
    const LikePattern all(QStringLiteral("%"));
    EXPECT_TRUE(all.matches(QString()));
    EXPECT_TRUE(all.matches(QStringLiteral("")));
    const LikePattern some(QStringLiteral("%a%"));
    EXPECT_FALSE(some.matches(QString()));
}

TEST(CaptionFilterPattern, WrapsTheTypedTextUntrimmedAndIgnoresBlankInput)
{
    EXPECT_EQ(CaptionFilterPattern(QStringLiteral("a_b")), QStringLiteral("%a_b%"));
    EXPECT_EQ(CaptionFilterPattern(QStringLiteral(" two words ")), QStringLiteral("% two words %"));
    for (const QString &blank : {QString(), QStringLiteral(""), QStringLiteral("   "), QStringLiteral("\t\r\n")})
        EXPECT_TRUE(CaptionFilterPattern(blank).isEmpty()) << blank.toStdString();
}
}
