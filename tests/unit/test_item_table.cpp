#include "core/repository/ItemTable.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {
struct Row
{
    const char *content;
    double lastUsed;
    qint64 timesUsed;
    bool isProtected;
};

class ItemTableTest : public ::testing::Test
{
protected:
    void add(const Row &r)
    {
        table.append();
        table.setValue(fCaption, QString::fromUtf8(r.content));
        table.setValue(fTheContent, QString::fromUtf8(r.content));
        table.setValue(fLastUsed, r.lastUsed);
        table.setValue(fTimesUsed, r.timesUsed);
        table.setValue(fProtected, r.isProtected);
        table.post();
    }
    void addRows(std::initializer_list<Row> rows)
    {
        for (const Row &r : rows)
            add(r);
    }
    // Captions of the current view, walking the cursor from the first record.
    QStringList walk()
    {
        QStringList captions;
        for (table.first(); !table.eof(); table.next())
            captions << table.text(fCaption);
        return captions;
    }

    ItemTable table;
};
}

TEST_F(ItemTableTest, CursorWalksTheViewAndStopsAtItsEnds)
{
    EXPECT_TRUE(table.eof());
    EXPECT_FALSE(table.hasCurrent());
    addRows({{"a", 1, 0, false}, {"b", 2, 0, false}, {"c", 3, 0, false}});
    EXPECT_EQ(walk(), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(table.text(fCaption), QStringLiteral("c")); // past the end stays on the last record
    table.prior();
    EXPECT_FALSE(table.eof());
    EXPECT_EQ(table.text(fCaption), QStringLiteral("b"));
    EXPECT_TRUE(table.moveToId(1));
    EXPECT_EQ(table.text(fCaption), QStringLiteral("a"));
    EXPECT_FALSE(table.moveToId(99));
    EXPECT_EQ(table.text(fCaption), QStringLiteral("a"));
}

TEST_F(ItemTableTest, OrderingsSortWithStableTiesAndKeepTheCursor)
{
    addRows({{"a", 2, 5, false}, {"b", 1, 7, false}, {"c", 2, 7, false}, {"d", 1, 5, false}, {"e", 3, 0, false}});
    table.moveToId(3);
    const struct
    {
        const char *index;
        QStringList order;
    } cases[] = {{"checklimits", {"b", "d", "a", "c", "e"}},
                 {"lastused", {"e", "a", "c", "b", "d"}},
                 {"mostused", {"b", "c", "a", "d", "e"}},
                 {"", {"a", "b", "c", "d", "e"}}};
    for (const auto &c : cases) {
        table.moveToId(3);
        table.setIndex(QString::fromLatin1(c.index));
        EXPECT_EQ(table.text(fCaption), QStringLiteral("c")) << c.index;
        EXPECT_EQ(walk(), c.order) << c.index;
    }
}

TEST_F(ItemTableTest, FilterRestrictsTheViewNotTheStore)
{
    addRows({{"a", 1, 0, true}, {"b", 2, 0, false}, {"c", 3, 0, true}});
    table.setFilter([](const ItemRecord &r) { return r.values[fProtected].toBool(); });
    EXPECT_EQ(table.count(), 2);
    EXPECT_EQ(table.storedCount(), 3);
    EXPECT_EQ(walk(), (QStringList{"a", "c"}));
    EXPECT_FALSE(table.moveToId(2));
    EXPECT_FALSE(table.locateContent(QStringLiteral("b")));
    table.clearFilter();
    EXPECT_TRUE(table.locateContent(QStringLiteral("b")));
}

TEST_F(ItemTableTest, PostAssignsIdsCancelDropsAndRemoveMovesOn)
{
    addRows({{"a", 1, 0, false}, {"b", 2, 0, false}});
    table.append();
    EXPECT_EQ(table.integer(fEventType), 0); // a new record starts with EventType 0, the rest null
    EXPECT_TRUE(table.isNull(fCaption));
    table.setValue(fCaption, QStringLiteral("dropped"));
    table.cancel();
    EXPECT_EQ(table.storedCount(), 2);
    add({"c", 3, 0, false});
    EXPECT_EQ(table.currentId(), 3);

    table.moveToId(2);
    table.remove();
    EXPECT_EQ(table.text(fCaption), QStringLiteral("c")); // the next record becomes current
    table.remove();
    EXPECT_EQ(table.text(fCaption), QStringLiteral("a")); // no next one: the previous
    add({"d", 4, 0, false});
    EXPECT_EQ(table.currentId(), 4); // IDs are never reused
    EXPECT_THROW(table.setValue(fCaption, QStringLiteral("x")), std::logic_error);
}

TEST_F(ItemTableTest, EditPostsToTheEditedRecordEvenWhenTheViewMoved)
{
    addRows({{"a", 1, 0, false}, {"b", 2, 0, false}});
    table.moveToId(2);
    table.edit();
    table.setValue(fCaption, QStringLiteral("b2"));
    // A filter that hides the edited record moves the cursor to another one.
    table.setFilter([](const ItemRecord &r) { return r.values[fID].toInt() == 1; });
    table.post();
    table.clearFilter();
    EXPECT_EQ(walk(), (QStringList{"a", "b2"}));
}

TEST_F(ItemTableTest, HooksRunAfterPostAndDeleteUnlessSuspended)
{
    int posts = 0, deletes = 0;
    table.setAfterPost([&] { ++posts; });
    table.setAfterDelete([&] { ++deletes; });
    add({"a", 1, 0, false});
    table.edit();
    table.setValue(fGroup, QStringLiteral("g"));
    table.post();
    table.remove();
    EXPECT_EQ(posts, 2);
    EXPECT_EQ(deletes, 1);
    {
        ItemTableHooksSuspended suspended(table);
        add({"b", 1, 0, false});
        table.remove();
    }
    EXPECT_EQ(posts, 2);
    EXPECT_EQ(deletes, 1);
    EXPECT_TRUE(table.hooksEnabled());

    // A failing hook reaches the caller; the change stays in memory.
    table.setAfterPost([] { throw std::runtime_error("disk full"); });
    EXPECT_THROW(add({"c", 1, 0, false}), std::runtime_error);
    EXPECT_EQ(table.storedCount(), 1);
}

TEST_F(ItemTableTest, TextsAreCutToTheirFieldWidth)
{
    const QString longText(5000, QLatin1Char('x'));
    table.append();
    for (ItemField f : {fCaption, fTheContent, fCopiedFrom, fGroup, fApplicationName})
        table.setValue(f, longText);
    table.post();
    EXPECT_EQ(table.text(fCaption).size(), 255);
    EXPECT_EQ(table.text(fCopiedFrom).size(), 255);
    EXPECT_EQ(table.text(fGroup).size(), 50);
    EXPECT_EQ(table.text(fApplicationName).size(), 100);
    EXPECT_EQ(table.text(fTheContent).size(), 5000);
}

TEST_F(ItemTableTest, ContentLookupFindsTheFirstInStoredOrder)
{
    addRows({{"dup", 1, 0, false}, {"other", 2, 0, false}, {"dup", 3, 0, false}, {"dup", 4, 0, false}});
    EXPECT_EQ(table.findStoredRowByContent(QStringLiteral("dup")), 0);
    EXPECT_EQ(table.findStoredRowByContent(QStringLiteral("Dup")), -1);
    table.first();
    table.remove();
    EXPECT_EQ(table.findStoredRowByContent(QStringLiteral("dup")), 1);
    table.moveTo(1);
    table.edit();
    table.setValue(fTheContent, QStringLiteral("changed"));
    table.post();
    EXPECT_EQ(table.findStoredRowByContent(QStringLiteral("dup")), 2);
    EXPECT_EQ(table.findStoredRowByContent(QStringLiteral("changed")), 1);
    table.setIndex(QStringLiteral("lastused"));
    EXPECT_TRUE(table.locateContent(QStringLiteral("dup")));
    EXPECT_EQ(table.currentId(), 4);

    std::vector<ItemRecord> records(2);
    records[0].values[fID] = 7;
    records[0].values[fTheContent] = QStringLiteral("x");
    records[1].values[fID] = 3;
    records[1].values[fTheContent] = QStringLiteral("x");
    table.replaceAll(std::move(records));
    EXPECT_EQ(table.findStoredRowByContent(QStringLiteral("x")), 0);
    EXPECT_EQ(table.findStoredRowByContent(QStringLiteral("dup")), -1);
    EXPECT_EQ(table.nextId(), 8);
}

// Loops over every item read number fields without QVariant: each field must read as its own value.
TEST(ItemValuesTest, NumberFieldsReadTheirOwnValueAndNullReadsZero)
{
    struct Case
    {
        ItemField field;
        QVariant value;
        double expected;
    };
    const Case cases[] = {
        {fID, 41, 41},
        {fLastUsed, 46000.25, 46000.25},
        {fContentType, 9, 9},
        {fProtected, true, 1},
        {fFavorite, true, 1},
        {fTimesUsed, qint64(1) << 40, double(qint64(1) << 40)},
        {fReminderDate, 46001.5, 46001.5},
        {fItemSize, 12.75, 12.75},
        {fWithReminder, 1, 1},
        {fEventType, 3, 3},
        {fCaption, QStringLiteral("17"), 0},
    };
    ItemValues values;
    for (const Case &c : cases)
        EXPECT_EQ(values.number(c.field), 0) << c.field << " unset";
    for (const Case &c : cases)
        values[c.field] = c.value;
    for (const Case &c : cases) {
        EXPECT_EQ(values.number(c.field), c.expected) << c.field;
        if (c.field != fCaption) {
            EXPECT_EQ(values.number(c.field), values[c.field].toDouble()) << c.field;
        }
    }
    values[fItemSize] = QVariant();
    EXPECT_EQ(values.number(fItemSize), 0) << "set to null";
}
