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
