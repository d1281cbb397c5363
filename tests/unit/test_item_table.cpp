/*
 * Tests ItemTable, the in-memory store of item records, together with the numeric reads of
 * ItemValues. It covers ID assignment, lookup by ID and by content, named orderings with stable
 * ties, and filters that narrow a view but not the store. It also covers updates and touches,
 * itemsChanged signals, and the after-post and after-delete hooks with their suspension and bulk
 * mode. appendItem returns the new ID, and orderedIds with an ordering name and an optional filter
 * yields IDs in that order.
 */
#include "core/repository/ItemTable.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {
// One record's text and the three fields that the orderings and filters read.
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
    // The text goes into both caption and content, so walk, which reads captions, and the content
    // lookups see the same value. Returns the ID the table assigned.
    int add(const Row &r)
    {
        ItemRecord item;
        item.values[fCaption] = QString::fromUtf8(r.content);
        item.values[fTheContent] = QString::fromUtf8(r.content);
        item.values[fLastUsed] = r.lastUsed;
        item.values[fTimesUsed] = r.timesUsed;
        item.values[fProtected] = r.isProtected;
        return table.appendItem(std::move(item));
    }
    void addRows(std::initializer_list<Row> rows)
    {
        for (const Row &r : rows)
            add(r);
    }
    QString caption(int id) const
    {
        const ItemRecord *r = table.record(id);
        return r ? r->values.text(fCaption) : QString();
    }
    // Captions in an ordering of the records a filter passes.
    QStringList walk(const QString &ordering = {}, const ItemTable::Filter &filter = {}) const
    {
        QStringList captions;
        for (const int id : table.orderedIds(ordering, filter))
            captions << caption(id);
        return captions;
    }

    ItemTable table;
};
}

TEST_F(ItemTableTest, RecordsAreFoundByIdInStoredOrder)
{
    // An empty table yields no IDs, and ID 1 has no record yet.
    EXPECT_TRUE(table.orderedIds({}).empty());
    EXPECT_EQ(table.record(1), nullptr);
    addRows({{"a", 1, 0, false}, {"b", 2, 0, false}, {"c", 3, 0, false}});
    // IDs start at 1 and follow append order.
    EXPECT_EQ(walk(), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(caption(1), QStringLiteral("a"));
    EXPECT_TRUE(table.contains(3));
    EXPECT_FALSE(table.contains(99));
    EXPECT_EQ(table.record(99), nullptr);
}

TEST_F(ItemTableTest, OrderingsSortWithStableTies)
{
    // In "checklimits" order, lastUsed ascends: b and d share 1, and a and c share 2, and ties
    // keep stored order. "lastused" is lastUsed descending, and "mostused" is timesUsed
    // descending, 7, 7, 5, 5, 0. An empty name gives stored order.
    addRows({{"a", 2, 5, false}, {"b", 1, 7, false}, {"c", 2, 7, false}, {"d", 1, 5, false}, {"e", 3, 0, false}});
    const struct
    {
        const char *index;
        QStringList order;
    } cases[] = {{"checklimits", {"b", "d", "a", "c", "e"}},
                 {"lastused", {"e", "a", "c", "b", "d"}},
                 {"mostused", {"b", "c", "a", "d", "e"}},
                 {"", {"a", "b", "c", "d", "e"}}};
    for (const auto &c : cases)
        EXPECT_EQ(walk(QString::fromLatin1(c.index)), c.order) << c.index;
}

TEST_F(ItemTableTest, FilterRestrictsTheViewNotTheStore)
{
    addRows({{"a", 1, 0, true}, {"b", 2, 0, false}, {"c", 3, 0, true}});
    // A filter is a predicate on the record; here only protected records pass.
    const ItemTable::Filter isProtected = [](const ItemRecord &r) { return r.values[fProtected].toBool(); };
    EXPECT_EQ(table.orderedIds({}, isProtected).size(), 2u);
    // Filtering removes nothing from the store: all three records remain.
    EXPECT_EQ(table.storedCount(), 3);
    EXPECT_EQ(walk({}, isProtected), (QStringList{"a", "c"}));
    EXPECT_EQ(table.findContent(QStringLiteral("b")), 2); // lookups see every record
}

TEST_F(ItemTableTest, AppendAssignsIdsAndDeleteNeverGivesThemAgain)
{
    // a and b take IDs 1 and 2, the empty record takes 3, and after it is deleted the next record
    // gets 4, not 3.
    addRows({{"a", 1, 0, false}, {"b", 2, 0, false}});
    const int id = table.appendItem(ItemRecord{});
    EXPECT_EQ(table.record(id)->values[fEventType].toInt(), 0); // a new record gets EventType 0, the rest null
    EXPECT_FALSE(table.record(id)->values[fCaption].isValid());
    EXPECT_EQ(table.deleteItems({id}), 1);
    EXPECT_EQ(table.storedCount(), 2);
    EXPECT_EQ(add({"c", 3, 0, false}), 4);

    EXPECT_EQ(table.deleteItems({2, 99, 4}), 2); // IDs of no record are passed over
    EXPECT_EQ(walk(), (QStringList{"a"}));
    EXPECT_EQ(add({"d", 4, 0, false}), 5); // IDs are never reused
    ItemRecord own;
    // A record that brings its own ID keeps it, and the next assigned ID continues after it, at
    // 43.
    own.values[fID] = 42;
    EXPECT_EQ(table.appendItem(std::move(own)), 42);
    EXPECT_EQ(add({"e", 5, 0, false}), 43);
}

TEST_F(ItemTableTest, UpdateAndTouchChangeOnlyTheirRecord)
{
    addRows({{"a", 1, 0, false}, {"b", 2, 3, false}});
    EXPECT_TRUE(table.updateItem(2, {{fCaption, QStringLiteral("b2")}}));
    // An unknown ID makes the update report false.
    EXPECT_FALSE(table.updateItem(99, {{fCaption, QStringLiteral("x")}}));
    EXPECT_EQ(walk(), (QStringList{"a", "b2"}));
    // touchItem sets lastUsed and adds one to timesUsed, so b goes from 3 uses to 4 while a stays
    // at 0.
    EXPECT_TRUE(table.touchItem(2, 9.5));
    EXPECT_EQ(table.record(2)->values[fLastUsed].toDouble(), 9.5);
    EXPECT_EQ(table.record(2)->values[fTimesUsed].toLongLong(), 4);
    EXPECT_EQ(table.record(1)->values[fTimesUsed].toLongLong(), 0);
    EXPECT_FALSE(table.touchItem(99, 9.5));
}

TEST_F(ItemTableTest, ChangesNameTheirIdsAndFieldsAlsoThroughAQueuedConnection)
{
    addRows({{"a", 1, 0, false}, {"b", 2, 0, false}});
    // The spy records direct emissions. The lambda on a queued connection runs only when events
    // are processed, so it tests that the arguments survive queuing.
    QSignalSpy direct(&table, &ItemTable::itemsChanged);
    QList<QList<QVariant>> queued;
    QObject receiver;
    QObject::connect(&table, &ItemTable::itemsChanged, &receiver,
                     [&](ItemTable::Change change, const QList<int> &ids, ItemFieldSet fields) {
                         queued.append({QVariant::fromValue(change), QVariant::fromValue(ids), fields});
                     },
                     Qt::QueuedConnection);
    const int added = add({"c", 3, 0, false});
    table.updateItem(1, {{fGroup, QStringLiteral("g")}, {fFavorite, true}});
    table.deleteItems({1, 2});
    // Appends and deletes report every field, while an update reports only the bits of the fields
    // it changed.
    const QList<QList<QVariant>> expected = {
        {QVariant::fromValue(ItemTable::Change::Appended), QVariant::fromValue(QList<int>{added}), AllItemFields},
        {QVariant::fromValue(ItemTable::Change::Updated), QVariant::fromValue(QList<int>{1}),
         FieldBit(fGroup) | FieldBit(fFavorite)},
        {QVariant::fromValue(ItemTable::Change::Deleted), QVariant::fromValue(QList<int>{1, 2}), AllItemFields},
    };
    ASSERT_EQ(direct.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(direct[i][0].value<ItemTable::Change>(), expected[i][0].value<ItemTable::Change>()) << i;
        EXPECT_EQ(direct[i][1].value<QList<int>>(), expected[i][1].value<QList<int>>()) << i;
        EXPECT_EQ(direct[i][2].value<ItemFieldSet>(), expected[i][2].value<ItemFieldSet>()) << i;
    }
    QCoreApplication::processEvents();
    ASSERT_EQ(queued.size(), expected.size()) << "the change kind crosses a queued connection";
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(queued[i][0].value<ItemTable::Change>(), expected[i][0].value<ItemTable::Change>()) << i;
        EXPECT_EQ(queued[i][1].value<QList<int>>(), expected[i][1].value<QList<int>>()) << i;
    }
}

TEST_F(ItemTableTest, HooksRunAfterEachChangeUnlessSuspended)
{
    int posts = 0, deletes = 0;
    table.setAfterPost([&] { ++posts; });
    table.setAfterDelete([&] { ++deletes; });
    const int a = add({"a", 1, 0, false});
    table.updateItem(a, {{fGroup, QStringLiteral("g")}});
    table.deleteItems({a});
    // The append and the update each run the after-post hook, and the delete runs the after-delete
    // hook.
    EXPECT_EQ(posts, 2);
    EXPECT_EQ(deletes, 1);
    {
        // Hooks stay suspended only while this guard exists, and are enabled again once it goes
        // out of scope.
        ItemTableHooksSuspended suspended(table);
        table.deleteItems({add({"b", 1, 0, false})});
    }
    EXPECT_EQ(posts, 2);
    EXPECT_EQ(deletes, 1);
    EXPECT_TRUE(table.hooksEnabled());

    // A bulk change saves once at its end, and only when something changed.
    table.bulkChange([&] {
        add({"b", 1, 0, false});
        add({"c", 1, 0, false});
    });
    table.bulkChange([] {});
    // The two appends inside the first bulk change run no after-post hook; its end makes one
    // after-delete call. The empty bulk change runs none.
    EXPECT_EQ(posts, 2);
    EXPECT_EQ(deletes, 2);

    // A failing hook reaches the caller; the change stays in memory.
    table.setAfterPost([] { throw std::runtime_error("disk full"); });
    EXPECT_THROW(add({"c", 1, 0, false}), std::runtime_error);
    // Three records remain: the two from the bulk change plus the append whose hook threw.
    EXPECT_EQ(table.storedCount(), 3);
}

TEST_F(ItemTableTest, TextsAreCutToTheirFieldWidth)
{
    // Text fields are capped at 255 for caption and copied-from, 50 for group and 100 for
    // application name. The content is not cut, and the cap also applies through updateItem.
    const QString longText(5000, QLatin1Char('x'));
    ItemRecord item;
    for (ItemField f : {fCaption, fTheContent, fCopiedFrom, fGroup, fApplicationName})
        item.values[f] = longText;
    const int id = table.appendItem(std::move(item));
    table.updateItem(id, {{fCopiedFrom, longText}});
    const ItemValues &values = table.record(id)->values;
    EXPECT_EQ(values.text(fCaption).size(), 255);
    EXPECT_EQ(values.text(fCopiedFrom).size(), 255);
    EXPECT_EQ(values.text(fGroup).size(), 50);
    EXPECT_EQ(values.text(fApplicationName).size(), 100);
    EXPECT_EQ(values[fTheContent].toString().size(), 5000);
}

TEST_F(ItemTableTest, ContentLookupFindsTheFirstInStoredOrder)
{
    addRows({{"dup", 1, 0, false}, {"other", 2, 0, false}, {"dup", 3, 0, false}, {"dup", 4, 0, false}});
    // The result is a stored row index, not an ID, and the match is case-sensitive.
    EXPECT_EQ(table.findStoredRowByContent(QStringLiteral("dup")), 0);
    EXPECT_EQ(table.findStoredRowByContent(QStringLiteral("Dup")), -1);
    table.deleteItems({1});
    // After ID 1 is deleted, the rows are other, dup (ID 3) and dup (ID 4), so the first dup is at
    // row 1. Once ID 3's content changes, the first dup is row 2, ID 4.
    EXPECT_EQ(table.findStoredRowByContent(QStringLiteral("dup")), 1);
    table.updateItem(3, {{fTheContent, QStringLiteral("changed")}});
    EXPECT_EQ(table.findStoredRowByContent(QStringLiteral("dup")), 2);
    EXPECT_EQ(table.findStoredRowByContent(QStringLiteral("changed")), 1);
    EXPECT_EQ(table.findContent(QStringLiteral("dup")), 4);

    std::vector<ItemRecord> records(2);
    records[0].values[fID] = 7;
    records[0].values[fTheContent] = QStringLiteral("x");
    records[1].values[fID] = 3;
    records[1].values[fTheContent] = QStringLiteral("x");
    // replaceAll keeps the records' own IDs and order and drops all earlier content. The next ID
    // is the highest present plus one: 7 + 1 = 8.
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
    // A fresh value set reads 0 for every field.
    ItemValues values;
    for (const Case &c : cases)
        EXPECT_EQ(values.number(c.field), 0) << c.field << " unset";
    for (const Case &c : cases)
        values[c.field] = c.value;
    for (const Case &c : cases) {
        // The caption holds the text "17" but reads 0, so number does not parse text fields.
        EXPECT_EQ(values.number(c.field), c.expected) << c.field;
        if (c.field != fCaption) {
            EXPECT_EQ(values.number(c.field), values[c.field].toDouble()) << c.field;
        }
    }
    values[fItemSize] = QVariant();
    // Setting a field back to null makes it read 0 again.
    EXPECT_EQ(values.number(fItemSize), 0) << "set to null";
}
