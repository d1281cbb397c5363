/*
 * Tests that ItemTableModel mirrors the shared ItemTable through appends, updates, deletions, bulk
 * replacement and clearing, that its columns, captions and hidden flags match what ItemListView
 * applies to its grid, that cells show values in their display forms, and that the view's
 * empty-repository label and first-record focus behave. Each test builds its own SharedState and
 * constructs the model or view over it; data changes are then made directly on state.items, and
 * the model and view are expected to follow them without being told.
 */
#include "core/DateTime.h"
#include "core/SharedState.h"
#include "items/ItemListView.h"
#include "items/ItemTableModel.h"

#include <QAbstractItemModelTester>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {
// Sets the caption first and then any extra values, so a caption in values would override it; the
// id comes from appendItem.
void addItem(ItemTable &table, const QString &caption, std::initializer_list<std::pair<ItemField, QVariant>> values = {})
{
    ItemRecord newItem;
    newItem.values[fCaption] = caption;
    for (const auto &[field, value] : values)
        newItem.values[field] = value;
    table.appendItem(std::move(newItem));
}

// Builds a record that carries its own id, for the tests that hand whole record lists to
// replaceAll.
ItemRecord record(int id, const QString &caption)
{
    ItemRecord r;
    r.values[fID] = id;
    r.values[fCaption] = caption;
    return r;
}
}

TEST(ItemTableModel, FollowsEveryKindOfTableChange)
{
    SharedState state;
    ItemTable &table = state.items;
    ItemTableModel model(state);
    // The fatal tester checks each signal the model emits against the rows it then reports, so a
    // missing or misordered notification fails the test at once.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

    addItem(table, "one");
    addItem(table, "two");
    addItem(table, "three");
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.index(2, ItemTableModel::ColCaption).data().toString(), "three");

    // The id is read from the stored record rather than assumed, so the test does not depend on
    // how the table numbers items.
    table.updateItem(table.storedRecord(1).values[fID].toInt(), {{fCaption, "TWO"}});
    EXPECT_EQ(model.index(1, ItemTableModel::ColCaption).data().toString(), "TWO");

    table.deleteItems({table.storedRecord(0).values[fID].toInt()});
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.index(0, ItemTableModel::ColCaption).data().toString(), "TWO");

    // Orderings are computed over the table; the model keeps stored order.
    addItem(table, "four", {{fLastUsed, 1.0}});
    // Only "four" has a last-used value, so it leads the "lastused" ordering while the model still
    // shows it at row 2, after "TWO" and "three".
    EXPECT_EQ(table.orderedIds(QStringLiteral("lastused")).front(), 4);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.index(2, ItemTableModel::ColCaption).data().toString(), "four");

    std::vector<ItemRecord> records;
    records.push_back(record(7, "seven"));
    // A bulk replacement drops the three rows and shows only the given record, keeping its id 7.
    table.replaceAll(std::move(records));
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.index(0, ItemTableModel::ColID).data().toInt(), 7);
    table.clear();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(ItemTableModel, ColumnsCaptionsAndVisibilityInGridOrder)
{
    SharedState state;
    ItemTableModel model(state);
    // Captions in grid order; the second column has an empty caption.
    const QStringList expected = {"ID",        "",          "Protected", "Caption", "Copied From",
                                  "Application Name", "Last Used", "Group", "Size (KB)", "TimesUsed",
                                  "Reminder",  "ReminderDate", "Favorite"};
    ASSERT_EQ(model.columnCount(), expected.size());
    for (int c = 0; c < model.columnCount(); ++c)
        EXPECT_EQ(model.headerData(c, Qt::Horizontal).toString(), expected[c]) << c;
    for (int c = 0; c < model.columnCount(); ++c) {
        // Exactly three columns are hidden: the id, the use count and the reminder date.
        const bool hidden = c == ItemTableModel::ColID || c == ItemTableModel::ColTimesUsed || c == ItemTableModel::ColReminderDate;
        EXPECT_EQ(ItemTableModel::isHiddenColumn(c), hidden) << c;
    }

    ItemListView view(state);
    for (int c = 0; c < model.columnCount(); ++c)
        EXPECT_EQ(view.grid()->isColumnHidden(c), ItemTableModel::isHiddenColumn(c)) << c;
    // Besides hiding, the view gives these two columns fixed starting widths.
    EXPECT_EQ(view.grid()->columnWidth(ItemTableModel::ColLastUsed), 110);
    EXPECT_EQ(view.grid()->columnWidth(ItemTableModel::ColItemSize), 93);
}

TEST(ItemTableModel, ShowsValuesInTheirDisplayForms)
{
    // A fixed locale makes the group separators and the default date form predictable; the C
    // locale is restored at the end of the test.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    SharedState state;
    QImage textIcon(24, 24, QImage::Format_ARGB32);
    textIcon.fill(Qt::blue);
    // Only icon 0 exists, so content type 0 finds an icon and content type 9 finds none.
    state.itemIcons = {textIcon};
    ItemTable &table = state.items;
    // 7 March 2026 14:05 shows as "07/03/2026 14:05" by default; after the format change, "mm"
    // gives the month and "nn" the minutes, giving "2026-03-07 14:05:00".
    const double lastUsed = DayTime::fromDateTime(QDateTime(QDate(2026, 3, 7), QTime(14, 5)));
    addItem(table, "marked", {{fLastUsed, lastUsed}, {fItemSize, 1234567.891}, {fContentType, 0},
                              {fProtected, true}, {fFavorite, true}, {fWithReminder, 4}});
    addItem(table, "plain", {{fItemSize, 0.5}, {fContentType, 9}, {fProtected, false}, {fFavorite, false},
                             {fWithReminder, 0}});
    ItemListView view(state);
    ItemTableModel &model = *view.model();
    auto cell = [&](int row, int column, int role = Qt::DisplayRole) { return model.index(row, column).data(role); };

    EXPECT_EQ(cell(0, ItemTableModel::ColLastUsed).toString(), "07/03/2026 14:05");
    view.setLastUsedFormat("yyyy-mm-dd", "hh:nn:ss");
    EXPECT_EQ(cell(0, ItemTableModel::ColLastUsed).toString(), "2026-03-07 14:05:00");
    EXPECT_FALSE(cell(1, ItemTableModel::ColLastUsed).isValid()) << "a null date shows nothing";

    // 1234567.891 is rounded to two decimals with thousands separators; 0.5 still gets two
    // decimals.
    EXPECT_EQ(cell(0, ItemTableModel::ColItemSize).toString(), "1,234,567.89");
    EXPECT_EQ(cell(1, ItemTableModel::ColItemSize).toString(), "0.50");

    // Row 0 carries every mark and a known content type, row 1 none of them and content type 9,
    // which has no icon.
    for (int column : {ItemTableModel::ColContentType, ItemTableModel::ColProtected, ItemTableModel::ColFavorite,
                       ItemTableModel::ColWithReminder}) {
        EXPECT_FALSE(cell(0, column).isValid()) << "icon columns show no text: " << column;
        EXPECT_FALSE(cell(0, column, Qt::DecorationRole).value<QIcon>().isNull()) << column;
        EXPECT_FALSE(cell(1, column, Qt::DecorationRole).isValid()) << "no mark, or no such icon: " << column;
    }
    QLocale::setDefault(QLocale::c());
}

TEST(ItemListView, NoItemsLabelShowsExactlyWhileTheTableIsEmpty)
{
    SharedState state;
    ItemTable &table = state.items;
    ItemListView view(state);
    // The label is found by its object name, so renaming it breaks this lookup.
    QLabel *label = view.findChild<QLabel *>("m_noItemsLabel");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "There are no items in the repository");
    EXPECT_FALSE(label->isHidden());

    addItem(table, "first");
    EXPECT_TRUE(label->isHidden());
    // The only item is deleted through its id, taken from the stored ordering.
    table.deleteItems({table.orderedIds({}).front()});
    EXPECT_FALSE(label->isHidden());

    std::vector<ItemRecord> loaded;
    loaded.push_back(record(1, "loaded"));
    table.replaceAll(std::move(loaded));
    EXPECT_TRUE(label->isHidden());

    // A filter that hides every record still leaves items in the repository.
    view.applyFilterText(QStringLiteral("no item holds this"));
    view.UpdateNoItemsLabel();
    EXPECT_TRUE(label->isHidden());
}

TEST(ItemListView, FocusFirstRecordSelectsOnlyTheFirstRow)
{
    SharedState state;
    ItemListView view(state);
    // With an empty table there is no first row, so the current index must stay invalid.
    view.FocusFirstRecord(); // nothing to focus: no effect, no crash
    EXPECT_FALSE(view.grid()->currentIndex().isValid());

    for (const char *caption : {"a", "b", "c"})
        addItem(state.items, caption);
    QItemSelectionModel *selection = view.grid()->selectionModel();
    // Row 2 is selected beforehand to show that focusing the first record drops any earlier
    // selection.
    selection->select(view.model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);

    view.FocusFirstRecord();
    EXPECT_EQ(view.grid()->currentIndex().row(), 0);
    const QModelIndexList rows = selection->selectedRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].row(), 0);
}
