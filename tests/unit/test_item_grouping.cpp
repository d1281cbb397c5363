/*
 * Checks how stored dates fall into relative date groups, how table cells turn into group keys and
 * labels, which columns can be grouped, and how column values compare and sort. RelativeDays is
 * built from a fixed "today" and a first weekday and maps a stored date number to a DateGroup.
 * GroupKeyOf uses it for the last-used column, and GroupValueText turns a key back into the label
 * shown. CompareColumnValues sets the reference order, and SortRowsByNumberColumn must reproduce a
 * stable sort by it for every column it accepts.
 */
#include "core/DateTime.h"
#include "items/ItemColumnValues.h"
#include "items/ItemTableModel.h"
#include "items/RelativeDays.h"

#include <gtest/gtest.h>

namespace {
// Builds the date number a record stores for a local date and time. The default of noon keeps
// date-only calls away from the midnight edges that the cases probe.
double at(int y, int m, int d, int h = 12, int min = 0, int s = 0)
{
    return DayTime::fromDateTime(QDateTime(QDate(y, m, d), QTime(h, min, s)));
}

// One stored last-used value and the group it must land in.
struct DateCase
{
    double lastUsed;
    DateGroup group;
};

// Today is Wednesday 2026-03-18; weeks start on Monday (16th); last week began on the 9th.
TEST(RelativeDays, SortsDatesAroundTodayIntoTheirGroups)
{
    // Today is fixed rather than read from the clock, so the expected groups do not depend on the
    // day the test runs.
    const RelativeDays days(QDate(2026, 3, 18), Qt::Monday);
    // Each group is probed at both of its edges. For example, 23:59:59 on the 17th is still
    // Yesterday, while 00:00:00 on the 18th is already Today. The 19th lies after today and is
    // Later, and NaN, meaning no date, is None.
    const DateCase cases[] = {
        {at(2026, 3, 19, 0, 0, 0), DateGroup::Later},
        {at(2026, 3, 18, 23, 59, 59), DateGroup::Today},
        {at(2026, 3, 18, 0, 0, 0), DateGroup::Today},
        {at(2026, 3, 17, 23, 59, 59), DateGroup::Yesterday},
        {at(2026, 3, 17, 0, 0, 0), DateGroup::Yesterday},
        {at(2026, 3, 16, 23, 59, 59), DateGroup::EarlierThisWeek},
        {at(2026, 3, 16, 0, 0, 0), DateGroup::EarlierThisWeek},
        {at(2026, 3, 15, 23, 59), DateGroup::LastWeek},
        {at(2026, 3, 9, 0, 0, 0), DateGroup::LastWeek},
        {at(2026, 3, 8, 23, 59), DateGroup::EarlierThisMonth},
        {at(2026, 3, 1, 0, 0, 0), DateGroup::EarlierThisMonth},
        {at(2026, 2, 28, 23, 59), DateGroup::LastMonth},
        {at(2026, 2, 1, 0, 0, 0), DateGroup::LastMonth},
        {at(2026, 1, 31), DateGroup::EarlierThisYear},
        {at(2026, 1, 1, 0, 0, 0), DateGroup::EarlierThisYear},
        {at(2025, 12, 31, 23, 59, 59), DateGroup::Older},
        {std::nan(""), DateGroup::None},
    };
    // Printing the case as an ISO date names the failing row in the message.
    for (const DateCase &c : cases)
        EXPECT_EQ(days.groupOf(c.lastUsed), c.group) << DayTime::toDateTime(c.lastUsed).toString(Qt::ISODate).toStdString();
}

// The same item moves from Today to Yesterday when the clock passes midnight, and from this week to last
// week when a new week begins (Sunday to Monday, with weeks from Monday; not with weeks from Sunday).
TEST(RelativeDays, MidnightMovesTheGroups)
{
    // The instant stays fixed while only "today" moves, so each expectation isolates one boundary
    // crossing.
    const double lateEvening = at(2026, 3, 22, 23, 59, 30); // a Sunday
    EXPECT_EQ(RelativeDays(QDate(2026, 3, 22), Qt::Monday).groupOf(lateEvening), DateGroup::Today);
    EXPECT_EQ(RelativeDays(QDate(2026, 3, 23), Qt::Monday).groupOf(lateEvening), DateGroup::Yesterday);
    // On Tuesday the 24th, a Monday-start week began on the 23rd, so Sunday the 22nd is last week.
    // A Sunday-start week began on the 22nd itself, so the same instant is earlier this week,
    // since yesterday is the 23rd.
    EXPECT_EQ(RelativeDays(QDate(2026, 3, 24), Qt::Monday).groupOf(lateEvening), DateGroup::LastWeek);
    EXPECT_EQ(RelativeDays(QDate(2026, 3, 24), Qt::Sunday).groupOf(lateEvening), DateGroup::EarlierThisWeek);
    // New year: December of last year is last month, not earlier this year.
    const double december = at(2025, 12, 20);
    // On the 10th of January, the previous December is the previous calendar month across the year
    // boundary. On the 10th of February it is two months back and in the previous year, so it is
    // Older rather than EarlierThisYear.
    EXPECT_EQ(RelativeDays(QDate(2026, 1, 10), Qt::Monday).groupOf(december), DateGroup::LastMonth);
    EXPECT_EQ(RelativeDays(QDate(2026, 2, 10), Qt::Monday).groupOf(december), DateGroup::Older);
}

// Builds a record holding only the listed fields; every other field stays unset, which the tests
// use as the null case.
ItemRecord item(std::initializer_list<std::pair<ItemField, QVariant>> values)
{
    ItemRecord r;
    for (const auto &[field, value] : values)
        r.values[field] = value;
    return r;
}

TEST(GroupKeys, MarksGroupByYesAndNoAndTextsByValue)
{
    const RelativeDays days(QDate(2026, 3, 18), Qt::Monday);
    // marked carries every mark, with the reminder value 4 reading as Yes. plain has false and 0
    // and no group. other has reminder 3 and an empty group name.
    const ItemRecord marked = item({{fProtected, true}, {fFavorite, true}, {fWithReminder, 4}, {fGroup, "Work"}});
    const ItemRecord plain = item({{fProtected, false}, {fWithReminder, 0}});
    const ItemRecord other = item({{fWithReminder, 3}, {fGroup, ""}});
    // For each of the three mark columns, the key-to-label round trip must give exactly Yes or No.
    for (int column : {ItemTableModel::ColProtected, ItemTableModel::ColFavorite, ItemTableModel::ColWithReminder}) {
        EXPECT_EQ(GroupValueText(column, GroupKeyOf(marked, column, days)), "Yes") << column;
        EXPECT_EQ(GroupValueText(column, GroupKeyOf(plain, column, days)), "No") << column;
    }
    // A favorite that is null and one that is false fall into the same "No" group; any reminder value but 4 is "No".
    EXPECT_EQ(GroupKeyOf(plain, ItemTableModel::ColFavorite, days), GroupKeyOf(item({{fFavorite, false}}), ItemTableModel::ColFavorite, days));
    EXPECT_EQ(GroupValueText(ItemTableModel::ColWithReminder, GroupKeyOf(other, ItemTableModel::ColWithReminder, days)), "No");
    // Empty and null group names are one group.
    EXPECT_EQ(GroupKeyOf(plain, ItemTableModel::ColGroup, days), GroupKeyOf(other, ItemTableModel::ColGroup, days));
    EXPECT_EQ(GroupValueText(ItemTableModel::ColGroup, GroupKeyOf(marked, ItemTableModel::ColGroup, days)), "Work");
    // Noon on the 17th against a today of the 18th is yesterday, so the last-used key reads
    // "Yesterday".
    EXPECT_EQ(GroupValueText(ItemTableModel::ColLastUsed, GroupKeyOf(item({{fLastUsed, at(2026, 3, 17)}}), ItemTableModel::ColLastUsed, days)),
              "Yesterday");
}

TEST(GroupKeys, OnlyShownColumnsButTheSizeAreGroupable)
{
    // A column is groupable exactly when it is shown and is not the size column. Indexes just
    // outside the range, -1 and ColumnCount, must also report false.
    for (int c = 0; c < ItemTableModel::ColumnCount; ++c) {
        const bool expected = !ItemTableModel::isHiddenColumn(c) && c != ItemTableModel::ColItemSize;
        EXPECT_EQ(IsGroupableColumn(c), expected) << c;
    }
    EXPECT_FALSE(IsGroupableColumn(-1));
    EXPECT_FALSE(IsGroupableColumn(ItemTableModel::ColumnCount));
}

TEST(ColumnValues, CompareTextsIgnoringCaseAndNumbersByValueWithEmptyFirst)
{
    // a has a date and b has none, so the last-used comparison also checks where a missing value
    // sorts.
    const ItemRecord a = item({{fCaption, "apple"}, {fItemSize, 10.0}, {fLastUsed, at(2026, 1, 1)}});
    const ItemRecord b = item({{fCaption, "Banana"}, {fItemSize, 9.5}});
    const ItemRecord empty = item({{fCaption, QString()}});
    // "apple" sorts before "Banana" even though 'B' precedes 'a' in code units, which shows that
    // case is ignored.
    EXPECT_LT(CompareColumnValues(a, b, ItemTableModel::ColCaption), 0);
    EXPECT_LT(CompareColumnValues(empty, a, ItemTableModel::ColCaption), 0);
    // Sizes compare as numbers: 10.0 is greater than 9.5.
    EXPECT_GT(CompareColumnValues(a, b, ItemTableModel::ColItemSize), 0);
    EXPECT_GT(CompareColumnValues(a, b, ItemTableModel::ColLastUsed), 0) << "a missing date comes first";
    EXPECT_EQ(CompareColumnValues(b, b, ItemTableModel::ColLastUsed), 0);
}
}

TEST(ColumnValues, ANumberColumnSortsFromKeysReadOnceAsTheComparisonOrdersIt)
{
    // Nulls, ties and values out of stored order, in every column of numbers or dates.
    ItemTable table;
    // The values include two nulls, ties at 3.5 and 1.0, a negative number and zero. Every number,
    // date and flag column is filled from the same value, so each column sees the same pattern of
    // nulls and ties.
    const QVariant numbers[] = {QVariant(), 3.5, 1.0, 3.5, QVariant(), -2.0, 1.0, 0.0};
    for (const QVariant &n : numbers) {
        ItemRecord record;
        for (ItemField field : {fLastUsed, fItemSize, fReminderDate})
            record.values[field] = n;
        // Derived columns truncate the value. For example, 3.5 gives 3 uses, and the reminder bit
        // is 3 & 4 = 0 for 3.5 but -2 & 4 = 4 for -2.0.
        record.values[fTimesUsed] = n.isValid() ? QVariant(qint64(n.toDouble())) : QVariant();
        record.values[fContentType] = n.isValid() ? QVariant(int(n.toDouble())) : QVariant();
        record.values[fProtected] = n.isValid() ? QVariant(n.toDouble() > 1) : QVariant();
        record.values[fFavorite] = n.isValid() ? QVariant(n.toDouble() < 1) : QVariant();
        record.values[fWithReminder] = n.isValid() ? QVariant(int(n.toDouble()) & 4) : QVariant();
        table.appendItem(std::move(record));
    }
    int sortedColumns = 0;
    for (int column = 0; column < ItemTableModel::ColumnCount; ++column) {
        for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            // Rows start shuffled. The expected order comes from the reference comparison with
            // ties broken by ascending stored row, in both directions, so a descending sort
            // reverses values but not tie order.
            std::vector<int> rows = {7, 2, 5, 0, 3, 6, 1, 4};
            std::vector<int> expected = {0, 1, 2, 3, 4, 5, 6, 7};
            std::sort(expected.begin(), expected.end(), [&](int a, int b) {
                const int c = CompareColumnValues(table.storedRecord(a), table.storedRecord(b), column);
                return c != 0 ? (order == Qt::AscendingOrder ? c < 0 : c > 0) : a < b;
            });
            // When the function declines a column, it must leave the rows exactly as given.
            if (!SortRowsByNumberColumn(rows, table, column, order)) {
                EXPECT_EQ(rows, (std::vector<int>{7, 2, 5, 0, 3, 6, 1, 4})) << column;
                continue;
            }
            ++sortedColumns;
            EXPECT_EQ(rows, expected) << "column " << column << " order " << order;
        }
    }
    // At least eight columns must be handled by the fast path, in both orders.
    EXPECT_GE(sortedColumns, 2 * 8);
}
