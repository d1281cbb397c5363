/*
 * Tests DeleteSelectedItems. It drops group rows and protected items from the selection, asks
 * once, deletes the records together with their stored copies in the working folder, and reports
 * counts in a DeleteOutcome. The fixture counts saves through the table's after-post and
 * after-delete hooks, which shows that a whole deletion saves once. RunBulkItemChange is also
 * tested with work that throws halfway: the partial change is saved once, hooks are back on, bulk
 * update has ended and the quick-access lists turn stale.
 */
#include "TestState.h"

#include "commands/BulkItemChange.h"
#include "commands/DeleteItems.h"
#include "core/Errors.h"
#include "core/settings/SettingsKeys.h"
#include "quickaccess/QuickAccessListsWatch.h"

#include <QFileInfo>

#include <gtest/gtest.h>

class DeleteItemsTest : public ::testing::Test
{
protected:
    TestState t;
    // Both hooks increment this counter. Setup records are added with hooks off, so they never
    // count.
    int saves = 0;
    void SetUp() override
    {
        t.table().setAfterPost([this] { ++saves; });
        t.table().setAfterDelete([this] { ++saves; });
    }
    // Switches hooks off around the insert so that building test records neither counts a save nor
    // runs other hook work. Records get ids in the order they are added, starting at 1.
    void add(const QString &caption, bool isProtected = false, int kind = 0)
    {
        t.table().setHooksEnabled(false);
        t.addRecord(caption, kind, t.clock, isProtected);
        t.table().setHooksEnabled(true);
    }
};

TEST_F(DeleteItemsTest, SkipsProtectedAndGroupRowsAndSavesOnce)
{
    // Selected row ids, captions expected to remain, number deleted, and ids reported as skipped,
    // in the order they were selected.
    struct Case
    {
        QList<int> selected;
        QStringList kept;
        int deleted;
        QList<int> skipped;
    };
    // IDs 1..5: a b(protected) c d e(protected)
    const Case cases[] = {
        {{1, 2, 3}, {"b", "d", "e"}, 2, {2}},
        {{GroupRow, 4, 5}, {"a", "b", "c", "e"}, 1, {GroupRow, 5}},
        {{2, 5}, {"a", "b", "c", "d", "e"}, 0, {2, 5}},
        {{5, 4, 3, 2, 1}, {"b", "e"}, 3, {5, 2}},
        {{3, 3}, {"a", "b", "d", "e"}, 1, {}},
    };
    for (const Case &c : cases) {
        t.table().clear();
        for (const auto &[caption, prot] : {std::pair{"a", false}, {"b", true}, {"c", false}, {"d", false}, {"e", true}})
            add(caption, prot);
        QuickAccessListsWatch lists(t.table());
        // markBuilt marks the lists as fresh, so stale() afterwards shows whether the deletion
        // touched the table.
        lists.markBuilt();
        saves = 0;
        t.prompts.answers = {IPrompts::Button::Yes};
        int released = 0;
        // The callback counts releases, and it must run once exactly when something is deleted.
        const DeleteOutcome outcome = DeleteSelectedItems(t.state, c.selected, [&] { ++released; });
        // Nothing to delete is refused without a question.
        EXPECT_EQ(outcome.confirmed, c.deleted > 0);
        EXPECT_EQ(outcome.refused, c.deleted == 0);
        EXPECT_EQ(t.storedCaptions(), c.kept);
        EXPECT_EQ(outcome.deleted, c.deleted);
        EXPECT_EQ(outcome.skipped, c.skipped);
        EXPECT_EQ(saves, c.deleted > 0 ? 1 : 0) << "one save for the whole deletion";
        EXPECT_EQ(released, c.deleted > 0 ? 1 : 0);
        EXPECT_EQ(lists.stale(), c.deleted > 0);
    }
}

TEST_F(DeleteItemsTest, AsksFirstAndNoKeepsEverything)
{
    add("a");
    add("b");
    // Without a selection nothing is asked.
    EXPECT_FALSE(DeleteSelectedItems(t.state, {}).confirmed);
    EXPECT_TRUE(t.prompts.questions.isEmpty());

    t.prompts.answers = {IPrompts::Button::No};
    EXPECT_FALSE(DeleteSelectedItems(t.state, {1, 2}).confirmed);
    ASSERT_EQ(t.prompts.questions.size(), 1);
    // The question counts the items that will actually go.
    EXPECT_EQ(t.prompts.questions[0], "Delete 2 items?");
    EXPECT_EQ(t.prompts.offered[0], (QList<IPrompts::Button>{IPrompts::Button::Yes, IPrompts::Button::No}));
    EXPECT_EQ(t.storedCaptions(), (QStringList{"a", "b"}));
    EXPECT_EQ(saves, 0);
}

// The question says how many items go and what stays; with nothing to delete a message says why instead.
TEST_F(DeleteItemsTest, TheQuestionCountsTheItemsAndARefusalSaysWhy)
{
    // IDs 1..5: a b(protected) c d(protected) e(protected)
    for (const auto &[caption, prot] : {std::pair{"a", false}, {"b", true}, {"c", false}, {"d", true}, {"e", true}})
        add(caption, prot);
    struct Case
    {
        QList<int> selected;
        QString question; // empty: nothing is asked
        QString message;  // empty: nothing is shown
    };
    // Worked example for the fourth case: ids 1 and 3 can go, which gives "Delete 2 items?"; ids 2
    // and 4 are protected, which adds the remaining count; the group row adds the last line.
    // Duplicates count once. When nothing can go, a message replaces the question and the outcome
    // is refused.
    const Case cases[] = {
        {{1}, "Delete 1 item?", ""},
        {{1, 3, 3}, "Delete 2 items?", ""}, // an item selected twice counts once
        {{1, 2}, "Delete 1 item?\n1 protected item will remain", ""},
        {{1, 3, 2, 4, GroupRow}, "Delete 2 items?\n2 protected items will remain\nGroups cannot be deleted", ""},
        {{2}, "", "Nothing was deleted: the selected item is protected. Unprotect it first to delete it"},
        {{2, 4, 5, GroupRow},
         "", "Nothing was deleted: the 3 selected items are protected. Unprotect them first to delete them"},
        {{GroupRow}, "", "Nothing was deleted: groups cannot be deleted, only the items in them"},
    };
    for (const Case &c : cases) {
        // Labels every failure with the expected question or message.
        SCOPED_TRACE((c.question + c.message).toStdString());
        t.prompts.questions.clear();
        t.prompts.messages.clear();
        t.prompts.answers = {IPrompts::Button::No};
        const DeleteOutcome outcome = DeleteSelectedItems(t.state, c.selected);
        EXPECT_EQ(t.prompts.questions, c.question.isEmpty() ? QStringList() : QStringList{c.question});
        EXPECT_EQ(t.prompts.messages, c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_EQ(outcome.refused, !c.message.isEmpty());
        // Every answer is No or there is nothing to delete, so all five records remain each time.
        EXPECT_EQ(t.table().storedCount(), 5);
    }
}

TEST_F(DeleteItemsTest, DeletesStoredCopiesOfDeletedItemsOnly)
{
    // Each stored copy is named from its item's caption. The caption zipped.bin has its copy under
    // the caption plus -File.zip, and Photos is a folder with nested contents.
    const QString w = t.folders().working;
    t.writeFile(w + "keep.txt", "k");
    t.writeFile(w + "gone.txt", "g");
    t.writeFile(w + "zipped.bin-File.zip", "z");
    t.writeFile(w + "Photos/a/b.txt", "b");
    t.writeFile(w + "rich", "not the rich item's");
    add("keep.txt", true, 7);
    add("gone.txt", false, 7);
    add("zipped.bin", false, 8);
    add("Photos", false, 2);
    add("rich", false, 6);
    add("..", false, 2); // a hostile caption deletes nothing outside its own copy
    t.prompts.answers = {IPrompts::Button::Yes};
    const DeleteOutcome outcome = DeleteSelectedItems(t.state, {1, 2, 3, 4, 5, 6});
    // The protected keep.txt is skipped, so five of the six are deleted.
    EXPECT_EQ(outcome.deleted, 5);
    EXPECT_TRUE(QFileInfo::exists(w + "keep.txt"));
    EXPECT_FALSE(QFileInfo::exists(w + "gone.txt"));
    EXPECT_FALSE(QFileInfo::exists(w + "zipped.bin-File.zip"));
    EXPECT_FALSE(QFileInfo::exists(w + "Photos"));
    // A file that only shares a caption with an item that has no stored copy is left alone.
    EXPECT_TRUE(QFileInfo::exists(w + "rich")) << "text-like items have no stored copy";
    // The settings folder survives the ".." caption.
    EXPECT_TRUE(QFileInfo::exists(t.folders().settings));
    EXPECT_EQ(t.storedCaptions(), QStringList{"keep.txt"});
}

TEST_F(DeleteItemsTest, WorkThatFailsHalfWayIsSavedOnce)
{
    add("a");
    add("b");
    add("c");
    QuickAccessListsWatch lists(t.table());
    lists.markBuilt();
    // As a stored copy that cannot be deleted ends a deletion: one record is gone when the error comes.
    EXPECT_THROW(RunBulkItemChange(t.state,
                                   [&]() -> bool {
                                       // orderedIds({}) lists the ids in default order, so index 2
                                       // is record c.
                                       t.table().deleteItems({t.table().orderedIds({})[2]});
                                       throw IoError(QStringLiteral("cannot delete"));
                                   }),
                 IoError);
    EXPECT_EQ(t.storedCaptions(), (QStringList{"a", "b"}));
    // The partial deletion is still saved once, even though the work threw.
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(t.table().hooksEnabled());
    // Hooks are switched back on and bulk update has ended after the exception.
    EXPECT_FALSE(t.table().inBulkUpdate());
    EXPECT_TRUE(lists.stale());

    // Work that changes nothing saves nothing.
    saves = 0;
    // Work that returns false has changed nothing, and no save follows.
    RunBulkItemChange(t.state, [] { return false; });
    EXPECT_EQ(saves, 0);
}
