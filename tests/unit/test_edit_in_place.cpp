#include "TestState.h"

#include "commands/EditInPlace.h"
#include "quickaccess/QuickAccessListsWatch.h"

#include <gtest/gtest.h>

namespace {
ItemRecord textItem(const QString &content)
{
    ItemRecord r;
    r.values[fContentType] = 0;
    r.values[fTheContent] = content;
    r.values[fCaption] = content.section(QStringLiteral("\r\n"), 0, 0);
    return r;
}
}

TEST(FinishPlainTextEdit, KeepsUnchangedAndBlankTextsAndTrimsTheRest)
{
    const QString longLine = QString(300, QLatin1Char('x'));
    struct Case
    {
        QString stored;
        QString viewer; // as the viewer gives it: lines joined by "\n"
        bool saved;
        QString content;
        QString caption;
    };
    const Case cases[] = {
        {"hello\r\n", "hello", false, {}, {}},
        {"one\r\ntwo\r\n", "one\ntwo", false, {}, {}},
        {"one\r\ntwo\r\n", "one\ntwo\n", false, {}, {}},
        {"hello\r\n", "   \n\t \n", false, {}, {}},
        {"hello\r\n", "", false, {}, {}},
        {"hello\r\n", "  new first\nsecond  \n\n", true, "new first\r\nsecond\r\n", "new first"},
        {"hello\r\n", "a\rb", true, "a\r\nb\r\n", "a"},
        {"hello\r\n", longLine + "\nrest", true, longLine + "\r\nrest\r\n", longLine.left(255)},
    };
    for (const Case &c : cases) {
        const auto edited = FinishPlainTextEdit(textItem(c.stored), c.viewer);
        ASSERT_EQ(edited.has_value(), c.saved) << c.viewer.toStdString();
        if (!edited)
            continue;
        EXPECT_EQ(edited->content, c.content);
        ASSERT_TRUE(edited->caption.has_value());
        EXPECT_EQ(*edited->caption, c.caption);
        EXPECT_DOUBLE_EQ(edited->itemSize, c.content.size() / 1024.0);
    }
}

TEST(FinishRichTextEdit, SavesOnlyAModifiedDocumentAndKeepsTheCaption)
{
    EXPECT_FALSE(FinishRichTextEdit("{\\rtf1 x}", false).has_value());
    const auto edited = FinishRichTextEdit("{\\rtf1 changed}", true);
    ASSERT_TRUE(edited.has_value());
    EXPECT_EQ(edited->content, "{\\rtf1 changed}");
    EXPECT_FALSE(edited->caption.has_value());
    EXPECT_DOUBLE_EQ(edited->itemSize, 15 / 1024.0);
}

TEST(ApplyEditedItem, PostsTheEditOnceAndLeavesUseCountsAlone)
{
    TestState t;
    t.addRecord("first", 0, t.clock, false, "first\r\n");
    t.addRecord("second", 0, t.clock, false, "second\r\n");
    int saves = 0;
    t.table().setAfterPost([&] { ++saves; });
    const ItemRecord before = t.table().storedRecord(1);
    const int id = before.values[fID].toInt();
    QuickAccessListsWatch lists(t.table());
    lists.markBuilt();
    ASSERT_TRUE(ApplyEditedItem(t.state, id, EditedItem{"new\r\ntext\r\n", QStringLiteral("new"), 11 / 1024.0}));
    const ItemRecord &after = t.table().storedRecord(1);
    EXPECT_EQ(after.values[fTheContent].toString(), "new\r\ntext\r\n");
    EXPECT_EQ(after.values[fCaption].toString(), "new");
    EXPECT_EQ(after.values[fLastUsed], before.values[fLastUsed]);
    EXPECT_EQ(after.values[fTimesUsed], before.values[fTimesUsed]);
    EXPECT_EQ(t.table().storedRecord(0).values[fCaption].toString(), "first");
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(lists.stale());
    // The record went away meanwhile: nothing else is changed in its place.
    EXPECT_FALSE(ApplyEditedItem(t.state, 9999, EditedItem{"x\r\n", QStringLiteral("x"), 0}));
    EXPECT_EQ(saves, 1);
}
