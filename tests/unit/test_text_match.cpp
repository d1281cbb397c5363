#include "core/text/SearchFolding.h"
#include "core/text/TextMatch.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <string>

namespace {
struct FoldCase
{
    const char *text;
    const char *folded;
};

class FoldCases : public ::testing::TestWithParam<FoldCase>
{
};

TEST_P(FoldCases, LetterCaseAndAccentsDoNotCount)
{
    const FoldCase &c = GetParam();
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(FoldForSearch(text), QString::fromUtf8(c.folded)) << c.text;
    // The per-item form folds alike, Latin-1 kept texts through its table included.
    const FoldedText folded = FoldedText::fromParts(text);
    const QString kept = folded.isWide() ? folded.wide().toString() : QString::fromLatin1(folded.latin1());
    EXPECT_EQ(kept, QString::fromUtf8(c.folded)) << c.text;
    if (QString::fromLatin1(text.toLatin1()) == text) {
        const QByteArray latin1 = text.toLatin1();
        const FoldedText fromLatin1 = FoldedText::fromParts(QLatin1StringView(latin1));
        const QString keptLatin1 = fromLatin1.isWide() ? fromLatin1.wide().toString() : QString::fromLatin1(fromLatin1.latin1());
        EXPECT_EQ(keptLatin1, QString::fromUtf8(c.folded)) << c.text << " kept as Latin-1";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FoldCases,
    ::testing::Values(FoldCase{"Köln", "koln"}, FoldCase{"KÖLN", "koln"}, FoldCase{"Crème Brûlée", "creme brulee"},
                      FoldCase{"ÅNGSTRÖM Ça", "angstrom ca"}, FoldCase{"Ærø Øl", "ærø øl"}, FoldCase{"Straße", "straße"},
                      // Compatibility forms: ligatures, full-width letters, superscripts.
                      FoldCase{"ﬁle", "file"}, FoldCase{"ＡＢＣ", "abc"}, FoldCase{"x²", "x2"},
                      // Other scripts lose their accents too; the micro sign reads as Greek mu.
                      FoldCase{"Ελλάδα", "ελλαδα"}, FoldCase{"Дёжка", "дежка"}, FoldCase{"5 µs", "5 μs"},
                      FoldCase{"plain ascii 123", "plain ascii 123"}));

struct MatchCase
{
    const char *typed;
    const char *text;
    bool matches;
};

class TypedMatchCases : public ::testing::TestWithParam<MatchCase>
{
};

TEST_P(TypedMatchCases, FindsTheTypedTextAnywhereFoldedAndHonoursWildcards)
{
    const MatchCase &c = GetParam();
    const TextMatch match = TextMatch::forTyped(QString::fromUtf8(c.typed));
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(match.matches(QStringView(text)), c.matches) << c.typed << " in " << c.text;
    EXPECT_EQ(match.matches(FoldedText::fromParts(text)), c.matches) << c.typed << " in " << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TypedMatchCases,
    ::testing::Values(
        MatchCase{"koln", "Trip to Köln", true}, MatchCase{"KÖLN", "koln", true}, MatchCase{"köln", "KOLN!", true},
        MatchCase{"creme", "Crème brûlée", true}, MatchCase{"kolm", "Köln", false},
        // "_" is one character, accented or not; "%" any run.
        MatchCase{"caf_ menu", "Café Menu", true}, MatchCase{"caf_ menu", "Caf Menu", false},
        MatchCase{"r_sum_", "RÉSUMÉ", true}, MatchCase{"inv%2026", "Invoice March 2026", true},
        MatchCase{"inv%2026", "2026 invoice", false},
        // A sign folding to "%" or "_" stays literal when typed.
        MatchCase{"50％", "50% off", true}, MatchCase{"a﹍b", "a_b", true}, MatchCase{"a﹍b", "axb", false},
        // Non-Latin-1 patterns against Latin-1 texts and back.
        MatchCase{"μs", "took 5 µs", true}, MatchCase{"δ", "delta", false}, MatchCase{"ελλαδα", "ΕΛΛΆΔΑ", true}));

TEST(TextMatch, CaptionAndContentAreOneTextButUnderscoreNeverBridgesThem)
{
    const FoldedText item = FoldedText::fromParts(QStringLiteral("Invoice"), QLatin1StringView("total 42 EUR"));
    EXPECT_TRUE(TextMatch::forTyped(QStringLiteral("invoice")).matches(item));
    EXPECT_TRUE(TextMatch::forTyped(QStringLiteral("42 eur")).matches(item));
    EXPECT_TRUE(TextMatch::forTyped(QStringLiteral("invoice%42")).matches(item)) << "a run spans both";
    EXPECT_FALSE(TextMatch::forTyped(QStringLiteral("invoice_total")).matches(item)) << "no character between them";
    EXPECT_FALSE(TextMatch::forTyped(QStringLiteral("ce to")).matches(item));
    // A caption that starts the content is kept once; matches do not change.
    const FoldedText same = FoldedText::fromParts(QStringLiteral("Total"), QLatin1StringView("total 42 EUR"));
    EXPECT_EQ(same.byteSize(), qsizetype(strlen("total 42 eur")));
    // One wide part makes the whole text wide; both parts are still searched.
    const FoldedText wide = FoldedText::fromParts(QStringLiteral("Ελλάδα"), QLatin1StringView("Caf\xe9"));
    EXPECT_TRUE(wide.isWide());
    EXPECT_TRUE(TextMatch::forTyped(QStringLiteral("cafe")).matches(wide));
    EXPECT_TRUE(TextMatch::forTyped(QStringLiteral("ελλαδα")).matches(wide));
    EXPECT_FALSE(TextMatch::forTyped(QStringLiteral("δα_c")).matches(wide));
}

TEST(TextMatch, BlankTypingIsNoSearchAndAnEmptyTextMatchesOnlyAnEmptyPattern)
{
    for (const QString &blank : {QString(), QStringLiteral("  "), QStringLiteral("\t\n")})
        EXPECT_TRUE(TextMatch::isBlankTyping(blank));
    EXPECT_FALSE(TextMatch::isBlankTyping(QStringLiteral(" a ")));
    EXPECT_TRUE(TextMatch().matches(QStringView()));
    EXPECT_FALSE(TextMatch().matches(QStringLiteral("x")));
    EXPECT_TRUE(TextMatch(QStringLiteral("%")).matches(FoldedText()));
    EXPECT_FALSE(TextMatch::forTyped(QStringLiteral("a")).matches(FoldedText()));
}

// The vector search against the plain one, over needles and haystacks of every length around its block
// size, with many near misses (few letters), at every start.
TEST(FindBytes, AgreesWithAPlainSearchEverywhere)
{
    QRandomGenerator random(7);
    auto randomText = [&](int length) {
        std::string s;
        for (int i = 0; i < length; ++i)
            s += char('a' + random.bounded(3));
        return s;
    };
    for (int round = 0; round < 3000; ++round) {
        const std::string haystack = randomText(random.bounded(0, 70));
        const std::string needle = randomText(random.bounded(1, 6));
        const qsizetype from = random.bounded(0, int(haystack.size()) + 2);
        const size_t expected = from > qsizetype(haystack.size()) ? std::string::npos : haystack.find(needle, size_t(from));
        const qsizetype got = FindBytes(QByteArrayView(haystack.data(), qsizetype(haystack.size())),
                                        QByteArrayView(needle.data(), qsizetype(needle.size())), from);
        ASSERT_EQ(got, expected == std::string::npos ? -1 : qsizetype(expected))
            << "\"" << needle << "\" in \"" << haystack << "\" from " << from;
    }
}
}
