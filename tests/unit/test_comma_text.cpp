/*
 * Checks ToCommaText and FromCommaText: names with blanks, commas, tabs or quotes, and a lone
 * empty name, are quoted with inner quotes doubled, while reading splits on commas and on blanks
 * and line ends outside quotes.
 */
#include "core/text/CommaText.h"

#include <gtest/gtest.h>

// Each case must write to the given text and read back to the same names.
TEST(CommaText, WritesAndReadsBack)
{
    const struct
    {
        QStringList names;
        QString text;
    } cases[] = {
        {{}, QString()},
        {{QStringLiteral("Work"), QStringLiteral("Home")}, QStringLiteral("Work,Home")},
        {{QStringLiteral("My work"), QStringLiteral("a,b"), QStringLiteral("say \"hi\"")},
         QStringLiteral("\"My work\",\"a,b\",\"say \"\"hi\"\"\"")},
        {{QString()}, QStringLiteral("\"\"")},
        {{QStringLiteral("a"), QString(), QStringLiteral("b")}, QStringLiteral("a,,b")},
        {{QStringLiteral("tab\there")}, QStringLiteral("\"tab\there\"")},
        {{QStringLiteral("\u00e9t\u00e9")}, QStringLiteral("\u00e9t\u00e9")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ToCommaText(c.names), c.text) << c.text.toStdString();
        EXPECT_EQ(FromCommaText(c.text), c.names) << c.text.toStdString();
    }
}

// Reading-only cases: "a," ends with an empty name but "a, " does not, an unclosed quote runs to
// the end, and a leading NUL character is dropped.
TEST(CommaText, BlanksOutsideQuotesSeparateOnReading)
{
    const struct
    {
        QString text;
        QStringList names;
    } cases[] = {
        {QStringLiteral("a b,c"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
        {QStringLiteral("  a  ,  b  "), {QStringLiteral("a"), QStringLiteral("b")}},
        {QStringLiteral("a,"), {QStringLiteral("a"), QString()}},
        {QStringLiteral("a, "), {QStringLiteral("a")}},
        {QStringLiteral("line1\r\nline2"), {QStringLiteral("line1"), QStringLiteral("line2")}},
        {QStringLiteral("\"unclosed quote"), {QStringLiteral("unclosed quote")}},
        {QStringLiteral("\"a b\"c"), {QStringLiteral("a b"), QStringLiteral("c")}},
        {QString(QChar(0)) + QStringLiteral("x"), {QStringLiteral("x")}},
        {QStringLiteral("   "), {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FromCommaText(c.text), c.names) << c.text.toStdString();
}
