#pragma once
#include "RelativeDays.h"
#include "core/repository/ItemTable.h"

#include <QString>

#include <vector>

// What the item list sorts and groups by, column by column (columns of ItemTableModel). Texts compare
// ignoring letter case, numbers and dates by value; an empty or null value comes first.

// < 0, 0 or > 0 as a's value in the column is below, equal to or above b's.
int CompareColumnValues(const ItemRecord &a, const ItemRecord &b, int column);
// Sorts stored rows of table by a column of numbers or dates in the order CompareColumnValues gives
// (descending: reversed), equal values in stored order, reading each row's value once. False, with rows
// as they were, for a column of texts.
bool SortRowsByNumberColumn(std::vector<int> &rows, const ItemTable &table, int column, Qt::SortOrder order);

// The group of one item when the list is grouped by a column: a rank for the columns with a few fixed
// values (the kind, the marks, the relative date of Last Used), a text for the others.
struct GroupKey
{
    int rank = 0;
    QString text;
    bool operator==(const GroupKey &other) const { return rank == other.rank && text == other.text; }
};

// Columns the user may group by: every shown column but the size.
bool IsGroupableColumn(int column);
GroupKey GroupKeyOf(const ItemRecord &record, int column, const RelativeDays &days);
// Ascending order of groups: by rank, then by text ignoring case, then by exact text.
int CompareGroupKeys(const GroupKey &a, const GroupKey &b);
// The value part of a group row in English, to be translated when shown: "Yes"/"No" for the marks
// (Reminder: "Yes" when WithReminder is 4), the date group's caption, the text, or the kind's number.
QString GroupValueText(int column, const GroupKey &key);
// Whether GroupValueText is one of a few fixed words that a translation covers.
bool GroupValueIsWord(int column);
