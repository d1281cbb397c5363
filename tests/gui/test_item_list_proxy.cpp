/*
 * Tests of ItemListProxy over ItemTableModel: caption filtering with LIKE-style patterns and its
 * count and size summaries, column sorting that keeps its order as items are appended, edited and
 * removed, one level of group rows by favorite, text value or last-used day, date groups that move
 * on with a test clock, and that a single change reaches views as a single inserted or moved row
 * rather than a reset. The fixture declares state, clock, model, proxy and tester in that order,
 * so each member is built after what it wraps, and the tester checks every change the proxy emits.
 */
#include "core/DateTime.h"
#include "core/SharedState.h"
#include "items/ItemListProxy.h"
#include "items/ItemTableModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {
// Converts a date and time to the double that fLastUsed holds.
double at(const QDateTime &dt)
{
    return DayTime::fromDateTime(dt);
}

// Items over a model and the proxy under test, with a clock the test moves and every change checked by
// Qt's model tester.
struct ProxyFixture
{
    SharedState state;
    // The time the proxy reads through its clock; tests assign it to move across midnight.
    QDateTime now{QDate(2026, 3, 18), QTime(15, 0)}; // a Wednesday
    ItemTableModel model{state};
    ItemListProxy proxy{model};
    QAbstractItemModelTester tester{&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal};

    ProxyFixture()
    {
        // The lambda reads now on each call, so assigning now changes what the proxy sees; weeks
        // start on Monday, so with now on Wednesday 18 March, Monday 16 and Tuesday 17 fall in the
        // same week.
        proxy.setClock([this] { return now; }, Qt::Monday);
    }

    // Returns the id from appendItem; the tests rely on ids counting from 1 in the order items are
    // added.
    int add(const QString &caption, std::initializer_list<std::pair<ItemField, QVariant>> values = {})
    {
        ItemRecord item;
        item.values[fCaption] = caption;
        for (const auto &[field, value] : values)
            item.values[field] = value;
        return state.items.appendItem(std::move(item));
    }
    void edit(int id, ItemField field, const QVariant &value)
    {
        // A failed assertion ends only this helper, but gtest still marks the test as failed.
        ASSERT_TRUE(state.items.updateItem(id, {{field, value}}));
    }
    void remove(int id)
    {
        ASSERT_EQ(state.items.deleteItems({id}), 1);
    }
    // Captions of the top level, or of one group.
    QStringList captions(const QModelIndex &parent = {}) const
    {
        QStringList out;
        for (int r = 0; r < proxy.rowCount(parent); ++r)
            out << proxy.index(r, ItemTableModel::ColCaption, parent).data().toString();
        return out;
    }
    QStringList groupCaptions() const
    {
        QStringList out;
        for (int g = 0; g < proxy.rowCount(); ++g)
            out << proxy.index(g, 0).data().toString();
        return out;
    }
    // Items of group g are the children of that group's row in column 0.
    QStringList groupItems(int g) const { return captions(proxy.index(g, 0)); }
};

TEST(ItemListProxy, FiltersCaptionsWithTheLikePattern)
{
    ProxyFixture f;
    for (const char *c : {"Alpha", "alpine", "beta", "AxPS", "gamma"})
        f.add(c, {{fItemSize, 1.5}});
    QSignalSpy summaries(&f.proxy, &ItemListProxy::summariesChanged);
    // "%" matches any run of characters and "_" exactly one, ignoring case: Alpha, alpine and AxPS
    // have A, one character, then p, while beta and gamma do not; three items at 1.5 each sum to
    // 4.5.
    f.proxy.setFilterPattern("%A_p%");
    EXPECT_EQ(f.captions(), QStringList({"Alpha", "alpine", "AxPS"}));
    EXPECT_EQ(f.proxy.itemCount(), 3);
    EXPECT_DOUBLE_EQ(f.proxy.sizeSum(), 4.5);
    EXPECT_FALSE(summaries.isEmpty());

    // New and changed items follow the filter one by one.
    f.add("Napalm");
    // Items get ids 1 to 5 in the order added, so "beta" is id 3.
    const int beta = 3;
    // "betalp" now matches through "alp"; "Napalm" never does, and "Alpha" drops out once renamed
    // "Omega"; matches stay in stored order.
    f.edit(beta, fCaption, "betalp");
    f.edit(1, fCaption, "Omega");
    EXPECT_EQ(f.captions(), QStringList({"alpine", "betalp", "AxPS"}));
    // An empty pattern removes the filter, bringing back all six items.
    f.proxy.setFilterPattern({});
    EXPECT_EQ(f.proxy.rowCount(), 6);
    EXPECT_EQ(f.proxy.itemCount(), 6);
}

TEST(ItemListProxy, SortsByAColumnAndKeepsSortedOrderAsItemsChange)
{
    ProxyFixture f;
    f.add("b", {{fItemSize, 2.0}});
    f.add("c", {{fItemSize, 1.0}});
    f.add("a", {{fItemSize, 3.0}});
    EXPECT_EQ(f.captions(), QStringList({"b", "c", "a"})) << "stored order while not sorted";
    f.proxy.sort(ItemTableModel::ColCaption, Qt::AscendingOrder);
    EXPECT_EQ(f.captions(), QStringList({"a", "b", "c"}));
    f.proxy.sort(ItemTableModel::ColItemSize, Qt::DescendingOrder);
    // By size descending this is a (3), b (2), c (1), which happens to match the caption order.
    EXPECT_EQ(f.captions(), QStringList({"a", "b", "c"}));
    f.add("d", {{fItemSize, 2.5}});
    // "d" at 2.5 goes between "a" and "b" without the whole list being sorted again.
    EXPECT_EQ(f.captions(), QStringList({"a", "d", "b", "c"}));

    // A changed value moves its row, and a persistent index on it follows.
    QPersistentModelIndex c = f.proxy.index(3, ItemTableModel::ColCaption);
    // Id 2 is "c"; size 9 moves it from row 3 to the top, and the sum becomes 2 + 9 + 3 + 2.5 =
    // 16.5.
    f.edit(2, fItemSize, 9.0);
    EXPECT_EQ(f.captions(), QStringList({"c", "a", "d", "b"}));
    EXPECT_EQ(c.row(), 0);
    EXPECT_EQ(c.data().toString(), "c");
    EXPECT_DOUBLE_EQ(f.proxy.sizeSum(), 16.5);

    // Removing "a" takes its 3 off the sum, giving 13.5.
    f.remove(3); // "a"
    EXPECT_EQ(f.captions(), QStringList({"c", "d", "b"}));
    EXPECT_DOUBLE_EQ(f.proxy.sizeSum(), 13.5);
    // Column -1 turns sorting off and restores stored order.
    f.proxy.sort(-1);
    EXPECT_EQ(f.captions(), QStringList({"b", "c", "d"}));
}

TEST(ItemListProxy, GroupsByFavoriteWithTranslatedYesNoCaptionsAndCounts)
{
    ProxyFixture f;
    f.add("one", {{fFavorite, true}});
    f.add("two", {{fFavorite, false}});
    f.add("three");
    f.add("four", {{fFavorite, true}});
    // Yes and No are shown through the given translation; the second argument sets the text used
    // for the item counts.
    f.proxy.setTexts([](const QString &t) { return t == "Yes" ? QStringLiteral("Ja") : t == "No" ? QStringLiteral("Nein") : t; },
                     QStringLiteral(",0 Items"));
    f.proxy.setGroupColumn(ItemTableModel::ColFavorite);
    // Items without a favorite value join the "No" group, which comes before "Yes".
    EXPECT_EQ(f.groupCaptions(), QStringList({"Favorite: Nein (2 Items)", "Favorite: Ja (2 Items)"}));
    EXPECT_EQ(f.groupItems(0), QStringList({"two", "three"}));
    EXPECT_EQ(f.groupItems(1), QStringList({"one", "four"}));
    EXPECT_TRUE(f.proxy.isGroupRow(f.proxy.index(0, 3)));
    // A group row has no stored row, shown as -1; "four" under group 1 is stored row 3.
    EXPECT_EQ(f.proxy.storedRowAt(f.proxy.index(0, 3)), -1);
    EXPECT_EQ(f.proxy.storedRowAt(f.proxy.index(1, 3, f.proxy.index(1, 0))), 3);
    EXPECT_EQ(f.proxy.indexOfStoredRow(3, 3).parent().row(), 1);

    // Toggling a favorite moves the item into the other group; the emptied group goes, a new one comes.
    f.edit(2, fFavorite, true);
    f.edit(3, fFavorite, true);
    EXPECT_EQ(f.groupCaptions(), QStringList({"Favorite: Ja (4 Items)"}));
    EXPECT_EQ(f.groupItems(0), QStringList({"one", "two", "three", "four"}));
    // A new "No" group appears ahead of "Yes" for the single changed item.
    f.edit(4, fFavorite, false);
    EXPECT_EQ(f.groupCaptions(), QStringList({"Favorite: Nein (1 Item)", "Favorite: Ja (3 Items)"}));
    f.remove(4);
    EXPECT_EQ(f.groupCaptions(), QStringList({"Favorite: Ja (3 Items)"}));

    // Flat for the cards: the same items, no group rows; grouping comes back afterwards.
    f.proxy.setFlat(true);
    EXPECT_EQ(f.captions(), QStringList({"one", "two", "three"}));
    f.proxy.setFlat(false);
    EXPECT_EQ(f.proxy.groupCount(), 1);
}

TEST(ItemListProxy, GroupsTextColumnsByValueAndAddsOneRowPerCapture)
{
    ProxyFixture f;
    f.add("a", {{fGroup, "Work"}});
    f.add("b", {{fGroup, "home"}});
    f.add("c");
    f.proxy.setGroupColumn(ItemTableModel::ColGroup);
    // The missing group value sorts first as an empty name, and "home" comes before "Work"
    // although "W" is capital, so the order ignores case.
    EXPECT_EQ(f.groupCaptions(), QStringList({"Group:  (1 Item)", "Group: home (1 Item)", "Group: Work (1 Item)"}));

    QSignalSpy inserted(&f.proxy, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&f.proxy, &QAbstractItemModel::modelReset);
    f.add("d", {{fGroup, "Work"}});
    ASSERT_EQ(inserted.size(), 1) << "one row inside the existing group";
    // The new row is inserted under the "Work" group, which is group row 2.
    EXPECT_EQ(inserted[0][0].value<QModelIndex>().row(), 2);
    f.add("e", {{fGroup, "Garden"}});
    // A new value first inserts its group row, then the item inside it, giving two more insert
    // signals.
    EXPECT_EQ(inserted.size(), 3) << "a new group row, then the item in it";
    EXPECT_TRUE(reset.isEmpty());
    EXPECT_EQ(f.groupCaptions(), QStringList({"Group:  (1 Item)", "Group: Garden (1 Item)", "Group: home (1 Item)",
                                               "Group: Work (2 Items)"}));
    // The size column cannot be grouped by.
    f.proxy.setGroupColumn(ItemTableModel::ColItemSize);
    // Asking for an ungroupable column leaves the proxy without a grouping column, reported as -1.
    EXPECT_EQ(f.proxy.groupColumn(), -1);
}

TEST(ItemListProxy, LastUsedGroupsNewestFirstAndMoveOnAtMidnight)
{
    ProxyFixture f;
    const QDate today = f.now.date();
    f.add("this morning", {{fLastUsed, at(QDateTime(today, QTime(8, 0)))}});
    f.add("late yesterday", {{fLastUsed, at(QDateTime(today.addDays(-1), QTime(23, 59)))}});
    f.add("last year", {{fLastUsed, at(QDateTime(QDate(2025, 6, 1), QTime(12, 0)))}});
    f.proxy.setGroupColumn(ItemTableModel::ColLastUsed);
    EXPECT_EQ(f.groupCaptions(), QStringList({"Last Used: Today (1 Item)", "Last Used: Yesterday (1 Item)",
                                               "Last Used: Older (1 Item)"}));

    // Within the day nothing is regrouped.
    f.now = QDateTime(today, QTime(23, 30));
    // refreshDay reports whether the day changed and groups were rebuilt; at 23:30 on the same day
    // it does nothing.
    EXPECT_FALSE(f.proxy.refreshDay());
    // Past midnight the hourly check regroups: today's item is now yesterday's.
    f.now = QDateTime(today.addDays(1), QTime(0, 20));
    // At 00:20 on Thursday the 19th, Wednesday's item becomes "Yesterday" and Tuesday's "Earlier
    // this Week", since the week started on Monday the 16th.
    EXPECT_TRUE(f.proxy.refreshDay());
    EXPECT_EQ(f.groupCaptions(), QStringList({"Last Used: Yesterday (1 Item)", "Last Used: Earlier this Week (1 Item)",
                                               "Last Used: Older (1 Item)"}));

    // A capture after the next midnight, before the hourly check, does not land in "Later".
    f.now = QDateTime(today.addDays(2), QTime(0, 5));
    // The clock is two days on without refreshDay having run; adding this item moves the group day
    // forward, so the item shows as today.
    f.add("just now", {{fLastUsed, at(f.now)}});
    EXPECT_EQ(f.groupCaptions().first(), "Last Used: Today (1 Item)");
    EXPECT_EQ(f.proxy.groupDay(), today.addDays(2));

    // Sorting by the grouped column ascending turns the groups around.
    f.proxy.sort(ItemTableModel::ColLastUsed, Qt::AscendingOrder);
    // Ascending order on the grouped column puts the oldest group first.
    EXPECT_EQ(f.groupCaptions().first(), "Last Used: Older (1 Item)");
}

TEST(ItemListProxy, TouchingAnItemMovesItBetweenDateGroupsKeepingItsIndex)
{
    ProxyFixture f;
    f.add("old", {{fLastUsed, at(f.now.addDays(-40))}});
    f.add("new", {{fLastUsed, at(f.now)}});
    f.proxy.setGroupColumn(ItemTableModel::ColLastUsed);
    // Stored row 0 is the item with id 1, the one edited next.
    QPersistentModelIndex old = f.proxy.indexOfStoredRow(0, ItemTableModel::ColCaption);
    ASSERT_TRUE(old.isValid());
    // Touching the old item moves it from "Older" into "Today"; the persistent index must stay
    // valid and point at it inside group 0.
    f.edit(1, fLastUsed, at(f.now.addSecs(60)));
    EXPECT_EQ(f.groupCaptions(), QStringList({"Last Used: Today (2 Items)"}));
    ASSERT_TRUE(old.isValid());
    EXPECT_EQ(old.data().toString(), "old");
    EXPECT_EQ(old.parent().row(), 0);
}

// A capture appends the item and then touches it; into a list sorted newest first that is one inserted
// row and one moved row, never a reset of the whole list.
TEST(ItemListProxy, ACaptureIsOneInsertedRowAndATouchOneMove)
{
    ProxyFixture f;
    for (int i = 0; i < 200; ++i)
        f.add(QString("item %1").arg(i), {{fLastUsed, at(f.now.addSecs(-3600 + i))}});
    f.proxy.sort(ItemTableModel::ColLastUsed, Qt::DescendingOrder);
    QSignalSpy inserted(&f.proxy, &QAbstractItemModel::rowsInserted);
    QSignalSpy moved(&f.proxy, &QAbstractItemModel::rowsMoved);
    QSignalSpy reset(&f.proxy, &QAbstractItemModel::modelReset);
    QSignalSpy layout(&f.proxy, &QAbstractItemModel::layoutChanged);

    // Two hours old, the new item is older than all 200 and goes in at the end, row 200.
    const int id = f.add("captured", {{fLastUsed, at(f.now.addSecs(-7200))}});
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 200) << "the oldest goes last";
    // Touching it makes it the newest, which must be one move to the top, not a reset or layout
    // change.
    f.edit(id, fLastUsed, at(f.now));
    ASSERT_EQ(moved.size(), 1);
    EXPECT_EQ(f.captions().first(), "captured");
    f.edit(id, fTimesUsed, 2); // a value the order does not depend on: the row stays
    EXPECT_EQ(moved.size(), 1);
    EXPECT_TRUE(reset.isEmpty());
    EXPECT_TRUE(layout.isEmpty());
}

TEST(ItemListProxy, FollowsBulkReplacementAndDeletionInTheMiddle)
{
    ProxyFixture f;
    // Items 0, 3, …, 18 are favorites; item i gets id i + 1, and each has size 1.
    for (int i = 0; i < 20; ++i)
        f.add(QString("item %1").arg(i), {{fFavorite, i % 3 == 0}, {fItemSize, 1.0}});
    f.proxy.setGroupColumn(ItemTableModel::ColFavorite);
    f.proxy.sort(ItemTableModel::ColCaption, Qt::DescendingOrder);
    // Ids 1 and 10 are favorites and 5 and 20 are not, so both groups lose rows; 16 items of size
    // 1 remain.
    for (int id : {5, 1, 20, 10})
        f.remove(id);
    EXPECT_EQ(f.proxy.itemCount(), 16);
    EXPECT_DOUBLE_EQ(f.proxy.sizeSum(), 16.0);
    // Every item still maps to itself.
    for (int row = 0; row < f.state.items.storedCount(); ++row) {
        const QModelIndex index = f.proxy.indexOfStoredRow(row, ItemTableModel::ColCaption);
        ASSERT_TRUE(index.isValid());
        EXPECT_EQ(index.data().toString(), f.state.items.storedRecord(row).values[fCaption].toString());
    }
    std::vector<ItemRecord> records(2);
    records[0].values[fID] = 1;
    records[0].values[fCaption] = "x";
    records[1].values[fID] = 2;
    records[1].values[fCaption] = "y";
    // The new records carry no favorite value, so they form a single "No" group of two.
    f.state.items.replaceAll(std::move(records));
    EXPECT_EQ(f.groupCaptions(), QStringList({"Favorite: No (2 Items)"}));
}
}
