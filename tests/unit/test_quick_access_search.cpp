#include "TestState.h"
#include "UsedItems.h"

#include "quickaccess/QuickAccessSearch.h"

#include <gtest/gtest.h>

namespace {
QStringList captions(const QList<QuickAccessEntry> &entries)
{
    QStringList list;
    for (const QuickAccessEntry &e : entries)
        list << e.caption;
    return list;
}

// An item whose caption and text differ, so that a case can tell which of them matched.
void addItem(ItemTable &table, const QString &caption, const QString &text, double lastUsed)
{
    const int id = AddUsedItem(table, caption, lastUsed, 1);
    table.updateItem(id, {{fTheContent, text}});
}

// Newest first: "Café au lait" was used last.
class QuickAccessSearchTest : public ::testing::Test
{
protected:
    TestState t;
    void SetUp() override
    {
        addItem(t.table(), QStringLiteral("Hello World"), QStringLiteral("greeting"), 46001.0);
        addItem(t.table(), QStringLiteral("hallo"), QStringLiteral("German greeting"), 46002.0);
        addItem(t.table(), QStringLiteral("hllo"), QStringLiteral("typo"), 46003.0);
        addItem(t.table(), QStringLiteral("Notes"), QStringLiteral("Un été à Paris"), 46004.0);
        // The accent as a combining mark after its letter, as some programs copy it.
        addItem(t.table(), QStringLiteral("Re\u0301sume\u0301"), QStringLiteral("cv"), 46005.0);
        addItem(t.table(), QStringLiteral("abbbc"), QStringLiteral("x"), 46006.0);
        addItem(t.table(), QStringLiteral("Café au lait"), QStringLiteral("ÇA VA"), 46007.0);
    }
    QStringList find(const char *typed) { return captions(QuickAccessSearch(QString::fromUtf8(typed)).find(t.table())); }
};
}

TEST_F(QuickAccessSearchTest, FindsInCaptionOrTextIgnoringCaseAndAccents)
{
    struct Case
    {
        const char *typed;
        QStringList expected;
    };
    const QString cafe = QStringLiteral("Café au lait");
    const QString resume = QStringLiteral("Re\u0301sume\u0301");
    const Case cases[] = {
        {"hello", {"Hello World"}},
        {"WORLD", {"Hello World"}},
        {"greeting", {"hallo", "Hello World"}},   // in the text, newest first
        {"cafe", {cafe}},                         // accent in the caption only
        {"CAFÉ", {cafe}},                         // accent and case in the search only
        {"ça va", {cafe}},                        // in the text, upper case with cedilla
        {"ete a paris", {"Notes"}},
        {"resume", {resume}},                     // combining marks
        {"résumé", {resume}},
        {"h_llo", {"hallo", "Hello World"}},      // "_" is one character, not none
        {"caf_ au", {cafe}},                      // "é" counts as one character
        {"a%c", {"abbbc"}},                       // "%" any run, in order: "ca" is no "a...c"
        {"b%b%c", {"abbbc"}},
        {"zzz", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(find(c.typed), c.expected);
    }
}

TEST_F(QuickAccessSearchTest, NothingTypedGivesTheLastUsedAndTenAtMost)
{
    EXPECT_EQ(find("").size(), 7);
    EXPECT_EQ(find("").front(), QStringLiteral("Café au lait"));
    for (int i = 0; i < 8; ++i)
        addItem(t.table(), QStringLiteral("new %1").arg(i), QStringLiteral("x"), 47000.0 + i);
    const QStringList all = find("");
    ASSERT_EQ(all.size(), QuickAccessSearch::MaxMatches);
    EXPECT_EQ(all.front(), QStringLiteral("new 7"));
    EXPECT_EQ(all.back(), QStringLiteral("abbbc")); // the eight new ones, then the two used last before
    EXPECT_EQ(find("new").size(), 8);
    EXPECT_EQ(find("%").size(), QuickAccessSearch::MaxMatches);
}

TEST(QuickAccessSearchFold, OneCaseNoAccentsSameLength)
{
    struct Case
    {
        const char *text;
        const char *folded;
    };
    const Case cases[] = {
        {"Ça Été", "ca ete"},
        {"ǖ", "u"},          // two marks deep
        {"STRASSE", "strasse"},
        {"Ærø", "ærø"},      // letters of their own stay letters
        {"e\xcc\x81", "e"},  // combining acute dropped
        {"100%_x", "100%_x"},
        {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(QuickAccessSearch::fold(QString::fromUtf8(c.text)), QString::fromUtf8(c.folded));
    }
    // A character outside the first plane keeps both of its halves.
    const QString emoji = QString::fromUtf8("\xf0\x9f\x98\x80");
    EXPECT_EQ(QuickAccessSearch::fold(emoji), emoji);
}
