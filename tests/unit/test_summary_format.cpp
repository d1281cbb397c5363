#include "items/SummaryFormat.h"

#include <QLocale>
#include <gtest/gtest.h>

TEST(FormatSummary, NumberPartWithTheTextAroundIt)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(FormatSummary(QStringLiteral(",0 Items"), 1234567), QStringLiteral("1,234,567 Items"));
    EXPECT_EQ(FormatSummary(QStringLiteral(",0 Items"), 0), QStringLiteral("0 Items"));
    EXPECT_EQ(FormatSummary(QStringLiteral(",0.00"), 1234.5), QStringLiteral("1,234.50"));
    EXPECT_EQ(FormatSummary(QStringLiteral("0.0"), 1234.56), QStringLiteral("1234.6"));
    EXPECT_EQ(FormatSummary(QStringLiteral("Total: ,0.00 KB"), 2), QStringLiteral("Total: 2.00 KB"));
    // A sum that drifted below zero by rounding is no negative zero.
    EXPECT_EQ(FormatSummary(QStringLiteral(",0.00"), -1e-12), QStringLiteral("0.00"));
    EXPECT_EQ(FormatSummary(QStringLiteral(" Elemente"), 3), QStringLiteral("3 Elemente"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FormatSummary(QStringLiteral(",0.00"), 1234.5), QStringLiteral("1.234,50"));
    QLocale::setDefault(QLocale::c());
}

// One item is "1 Item"; every other count keeps the plural, and a format of another language keeps its text.
TEST(FormatSummary, ExactlyOneShowsTheCountWordInTheSingular)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const struct
    {
        const char *format;
        double value;
        const char *shown;
    } cases[] = {
        {",0 Items", 1, "1 Item"},
        {",0 Items", 0, "0 Items"},
        {",0 Items", 2, "2 Items"},
        {",0 Items", 1001, "1,001 Items"},
        {"(,0 items selected)", 1, "(1 item selected)"},
        {" Items", 1, "1 Item"},            // no number part: the number comes first
        {",0.00 Items", 1, "1.00 Items"},   // "1.00" is no count of one
        {"Items: ,0", 1, "Items: 1"},       // only the word after the number counts it
        {",0 Itemsets", 1, "1 Itemsets"},   // a whole word only
        {",0 Elemente", 1, "1 Elemente"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatSummary(QString::fromUtf8(c.format), c.value), QString::fromUtf8(c.shown)) << c.format;
    QLocale::setDefault(QLocale::c());
}
