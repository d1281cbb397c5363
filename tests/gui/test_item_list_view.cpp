/*
 * Tests for the item list view, each over a ListFixture that stores four items in a test state and
 * builds a list on them. The tests drive the list through its public methods, header menus built
 * by CreateItemHeaderMenu, the filter box and key clicks. They then check the proxy's rows, the
 * header, the footer texts, the emitted signals and what the state recorded (saved layout file,
 * status texts, current day). They cover sorting, grouping and hiding columns, the cards view,
 * request keys, the filter box, saving and restoring layouts, bounding odd or damaged layouts, the
 * hourly day-change check, captures into groups and the deferred layout of long flat lists.
 */
#include "TestState.h"
#include "core/DateTime.h"
#include "core/files/Scrambler.h"
#include "items/DataLayout.h"
#include "items/ItemFilterBox.h"
#include "items/ItemGridView.h"
#include "items/ItemHeaderMenu.h"
#include "items/ItemListFooter.h"
#include "items/ItemListProxy.h"
#include "items/ItemListView.h"
#include "items/ItemTableModel.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {
// A shown item list over a test state, with a few items.
struct ListFixture
{
    // The test state owns the item table, the clock, the settings folders and the recorded
    // prompts; every list in a test is built over its state.
    TestState t;
    // Built only after the four items are added, so the list starts with all four rows.
    std::unique_ptr<ItemListView> list;

    ListFixture()
    {
        // The footer texts are compared as plain strings such as "1.25" and "7.75", so the locale
        // is fixed for the test.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Stored rows 0 to 3 are alpha, beta, gamma, delta; two are favorites and two are not,
        // which gives two Favorite groups, and the sizes add up to 7.75.
        add("alpha", true, 1.25);
        add("beta", false, 2.0);
        add("gamma", true, 0.5);
        add("delta", false, 4.0);
        list = std::make_unique<ItemListView>(t.state);
        list->resize(900, 400);
    }
    // Puts the default locale back to C so later tests do not inherit the United States one.
    ~ListFixture() { QLocale::setDefault(QLocale::c()); }

    void add(const QString &caption, bool favorite, double size)
    {
        ItemTable &table = t.table();
        ItemRecord newItem;
        newItem.values[fCaption] = caption;
        newItem.values[fFavorite] = favorite;
        newItem.values[fItemSize] = size;
        // Every item gets the same last-used time, the clock's current value.
        newItem.values[fLastUsed] = DayTime::fromDateTime(t.clock);
        table.appendItem(std::move(newItem));
    }
    // Tests that need keyboard focus or hit-testing call this first.
    void showActive()
    {
        list->show();
        list->activateWindow();
        // A failed ASSERT here ends only this helper, and the calling test goes on.
        ASSERT_TRUE(QTest::qWaitForWindowActive(list.get()));
    }
    // Goes from an item id to its stored row and reads the caption there, so tests can check items
    // by name rather than by id.
    QString captionOfId(int id) const { return t.state.items.storedRecord(t.state.items.storedRowOfId(id)).values[fCaption].toString(); }
    QAction *headerAction(QMenu *menu, const char *name) { return menu->findChild<QAction *>(name); }
};

TEST(ItemListHeaderMenu, SortsGroupsAndHidesColumns)
{
    ListFixture f;
    std::unique_ptr<QMenu> menu(CreateItemHeaderMenu(*f.list, ItemTableModel::ColFavorite, [](const QString &s) { return s; }, nullptr));
    ASSERT_NE(f.headerAction(menu.get(), "groupByColumn"), nullptr);
    EXPECT_TRUE(f.headerAction(menu.get(), "groupByColumn")->isEnabled());
    // The designed layout already sorts newest first, so there is a sort to clear.
    EXPECT_TRUE(f.headerAction(menu.get(), "clearSorting")->isEnabled()) << "newest first, as designed";
    f.headerAction(menu.get(), "groupByColumn")->trigger();

    ItemListProxy *proxy = f.list->proxy();
    ASSERT_EQ(proxy->groupColumn(), ItemTableModel::ColFavorite);
    // Favorite true and false give exactly two groups.
    ASSERT_EQ(proxy->groupCount(), 2);
    for (int g = 0; g < 2; ++g)
        EXPECT_FALSE(f.list->grid()->isExpanded(proxy->index(g, 0))) << "groups start collapsed";
    EXPECT_TRUE(f.list->currentIsGroupRow()) << "the first row is focused after grouping";
    // Grouping focuses the first row, a group row, so no stored item is current.
    EXPECT_EQ(f.list->currentStoredRow(), -1);

    // The size column offers no grouping; the hidden columns are not offered at all.
    menu.reset(CreateItemHeaderMenu(*f.list, ItemTableModel::ColItemSize, [](const QString &s) { return s; }, nullptr));
    EXPECT_FALSE(f.headerAction(menu.get(), "groupByColumn")->isEnabled());
    // These columns have no show/hide action in the menu at all.
    for (const char *never : {"columnID", "columnTimesUsed", "columnReminderDate"})
        EXPECT_EQ(f.headerAction(menu.get(), never), nullptr) << never;
    f.headerAction(menu.get(), "sortDescending")->trigger();
    EXPECT_EQ(proxy->sortColumn(), ItemTableModel::ColItemSize);
    EXPECT_EQ(f.list->grid()->header()->sortIndicatorSection(), ItemTableModel::ColItemSize);
    f.headerAction(menu.get(), "clearGrouping")->trigger();
    QStringList order;
    for (int r = 0; r < proxy->rowCount(); ++r)
        order << proxy->index(r, ItemTableModel::ColCaption).data().toString();
    // Descending size after the grouping is cleared: delta 4.0, beta 2.0, alpha 1.25, gamma 0.5.
    EXPECT_EQ(order, QStringList({"delta", "beta", "alpha", "gamma"}));

    QAction *copiedFrom = f.headerAction(menu.get(), "columnCopiedFrom");
    ASSERT_NE(copiedFrom, nullptr);
    // The column actions are checkable and ticked while their column is shown; triggering one
    // toggles it.
    EXPECT_TRUE(copiedFrom->isChecked());
    copiedFrom->trigger();
    EXPECT_TRUE(f.list->grid()->isColumnHidden(ItemTableModel::ColCopiedFrom));
    // A fresh menu shows the column unticked; ticking brings it back.
    menu.reset(CreateItemHeaderMenu(*f.list, ItemTableModel::ColCaption, [](const QString &s) { return s; }, nullptr));
    EXPECT_FALSE(f.headerAction(menu.get(), "columnCopiedFrom")->isChecked());
    f.headerAction(menu.get(), "columnCopiedFrom")->trigger();
    EXPECT_FALSE(f.list->grid()->isColumnHidden(ItemTableModel::ColCopiedFrom));
}

TEST(ItemListHeaderMenu, OpensOnARightClickOnTheHeader)
{
    ListFixture f;
    f.showActive();
    QHeaderView *header = f.list->grid()->header();
    const QPoint onCaption(header->sectionViewportPosition(ItemTableModel::ColCaption) + 10, header->height() / 2);
    // The signal is emitted directly instead of simulating a right click, with a point inside the
    // caption section.
    emit header->customContextMenuRequested(onCaption);
    // The menu is looked up by object name as a child of the list.
    QMenu *menu = f.list->findChild<QMenu *>("headerMenu");
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    menu->findChild<QAction *>("sortAscending")->trigger();
    EXPECT_EQ(f.list->proxy()->sortColumn(), ItemTableModel::ColCaption);
    menu->close();
}

TEST(ItemListCards, SwitchingKeepsTheFocusedItemAndTheKeyboardFocus)
{
    ListFixture f;
    f.showActive();
    QTreeView *grid = f.list->grid();
    grid->setFocus();
    grid->setCurrentIndex(f.list->proxy()->index(2, ItemTableModel::ColCaption));
    // Proxy row 2 holds gamma at the start.
    ASSERT_EQ(f.captionOfId(f.list->currentItemId()), "gamma");
    QSignalSpy changed(f.list.get(), &ItemListView::cardsShownChanged);

    f.list->setCardsShown(true);
    EXPECT_TRUE(f.list->cardsShown());
    EXPECT_EQ(f.list->shownView(), f.list->cards());
    EXPECT_TRUE(f.list->cards()->isVisible());
    EXPECT_EQ(f.captionOfId(f.list->currentItemId()), "gamma");
    EXPECT_TRUE(f.list->cards()->hasFocus());
    // Exactly one change signal for the switch to cards.
    ASSERT_EQ(changed.size(), 1);

    QTest::keyClick(f.list->cards(), Qt::Key_Down);
    // Down in the cards moves from gamma to the next item, delta.
    EXPECT_EQ(f.captionOfId(f.list->currentItemId()), "delta");
    f.list->setCardsShown(false);
    EXPECT_EQ(f.captionOfId(f.list->currentItemId()), "delta");
    EXPECT_TRUE(grid->hasFocus());

    // Grouped: the cards show the items alone; back in the table the focused item's group is open.
    f.list->groupByColumn(ItemTableModel::ColFavorite);
    f.list->setCardsShown(true);
    EXPECT_EQ(f.list->cards()->model()->rowCount(), 4);
    // Stored row 0 is alpha; the cards use the proxy's index for it even while the table is
    // grouped.
    f.list->cards()->setCurrentIndex(f.list->proxy()->indexOfStoredRow(0, ItemTableModel::ColCaption));
    f.list->setCardsShown(false);
    EXPECT_EQ(f.captionOfId(f.list->currentItemId()), "alpha");
    const QModelIndex current = grid->currentIndex();
    // A valid parent means the current row sits inside a group, and that group must be open.
    ASSERT_TRUE(current.parent().isValid());
    EXPECT_TRUE(grid->isExpanded(current.parent()));
}

TEST(ItemListKeys, DeleteAndEnterAreRequestsThatGoNoFurther)
{
    ListFixture f;
    f.showActive();
    QSignalSpy deletes(f.list.get(), &ItemListView::deleteRequested);
    QSignalSpy copies(f.list.get(), &ItemListView::copyRequested);
    QTreeView *grid = f.list->grid();
    grid->setFocus();
    f.list->FocusFirstRecord();
    QTest::keyClick(grid, Qt::Key_Delete);
    QTest::keyClick(grid, Qt::Key_Return);
    QTest::keyClick(grid, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(deletes.size(), 1);
    // Return and keypad Enter each send one copy request; Delete sends one delete request.
    EXPECT_EQ(copies.size(), 2);
    EXPECT_EQ(f.t.table().storedCount(), 4) << "the list deletes nothing itself";

    // On a group row Enter opens and closes the group instead of copying.
    f.list->groupByColumn(ItemTableModel::ColFavorite);
    // Grouping focuses the first row, a group row, so the keys below act on it.
    const QModelIndex group = f.list->proxy()->index(0, 0);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_TRUE(grid->isExpanded(group));
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_FALSE(grid->isExpanded(group));
    // Toggling the group twice sent no further copy request.
    EXPECT_EQ(copies.size(), 2);
}

TEST(ItemListFilterBox, EnterFiltersEscClearsBlankShowsAll)
{
    ListFixture f;
    ItemFilterBox box(*f.list);
    box.show();
    QLineEdit *edit = box.edit();
    // "A_P" with "_" as any single character and case folded matches only "alp" in alpha.
    QTest::keyClicks(edit, "A_P");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(f.list->proxy()->rowCount(), 1) << "alpha";
    EXPECT_EQ(f.list->footer()->textOf(ItemTableModel::ColCaption), "1 Item");
    EXPECT_EQ(f.list->footer()->textOf(ItemTableModel::ColItemSize), "1.25");
    // After filtering the first remaining row, alpha at stored row 0, becomes current.
    EXPECT_EQ(f.list->currentStoredRow(), 0) << "the first row is focused after filtering";

    // Only spaces count as an empty filter.
    edit->setText("   ");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(f.list->filterText().isEmpty()) << "a blank box searches for nothing: every item shows";
    EXPECT_EQ(f.list->proxy()->rowCount(), 4);

    edit->setText("A_P");
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_EQ(f.list->proxy()->rowCount(), 1);
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(f.list->proxy()->rowCount(), 4);
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_EQ(f.list->footer()->textOf(ItemTableModel::ColCaption), "4 Items");
    // The footer sums all four sizes again: 1.25 + 2.0 + 0.5 + 4.0 = 7.75.
    EXPECT_EQ(f.list->footer()->textOf(ItemTableModel::ColItemSize), "7.75");

    // The buttons do the same.
    edit->setText("ta");
    box.findChild<QToolButton *>("m_filterApplyButton")->click();
    EXPECT_EQ(f.list->proxy()->rowCount(), 2);
    box.findChild<QToolButton *>("m_filterClearButton")->click();
    EXPECT_EQ(f.list->proxy()->rowCount(), 4);
}

TEST(ItemListLayout, SavedLayoutComesBackInANewList)
{
    ListFixture f;
    ItemListView &list = *f.list;
    // Filter, grouping, sort, hidden column, moved section and section width all change from the
    // designed layout before saving.
    list.applyFilterText("a");
    list.groupByColumn(ItemTableModel::ColFavorite);
    list.sortByColumn(ItemTableModel::ColCaption, Qt::DescendingOrder);
    list.setColumnShown(ItemTableModel::ColApplicationName, false);
    QHeaderView *header = list.grid()->header();
    header->moveSection(header->visualIndex(ItemTableModel::ColGroup), 1);
    header->resizeSection(ItemTableModel::ColCopiedFrom, 222);
    list.saveLayout();
    const DataLayout saved = list.currentLayout();

    ItemListView again(f.t.state);
    // The spy is attached before the restore so it catches the filterChanged that the restore
    // emits.
    QSignalSpy filter(&again, &ItemListView::filterChanged);
    // A new list shows the designed layout until the saved one is restored.
    EXPECT_EQ(again.currentLayout(), again.designedLayout());
    again.restoreSavedLayout();
    EXPECT_EQ(again.currentLayout(), saved);
    EXPECT_EQ(again.proxy()->groupColumn(), ItemTableModel::ColFavorite);
    EXPECT_EQ(again.grid()->header()->sortIndicatorSection(), ItemTableModel::ColCaption);
    EXPECT_TRUE(again.grid()->isColumnHidden(ItemTableModel::ColApplicationName));
    EXPECT_EQ(again.grid()->header()->visualIndex(ItemTableModel::ColGroup), 1);
    EXPECT_EQ(again.grid()->header()->sectionSize(ItemTableModel::ColCopiedFrom), 222);
    ASSERT_FALSE(filter.isEmpty());
    EXPECT_EQ(filter.last()[0].toString(), "a") << "the filter box shows the restored filter";

    // Default Layout: the designed one, shown and written over the saved one.
    again.restoreDefaultLayout();
    EXPECT_EQ(again.currentLayout(), again.designedLayout());
    EXPECT_EQ(again.proxy()->rowCount(), 4);
    ItemListView third(f.t.state);
    third.restoreSavedLayout();
    EXPECT_EQ(third.currentLayout(), third.designedLayout());
}

TEST(ItemListLayout, HeaderMenuDefaultLayoutShowsAndSavesTheDesignedOne)
{
    ListFixture f;
    f.list->groupByColumn(ItemTableModel::ColFavorite);
    // Grouping and filtering first give the default-layout action something to undo.
    f.list->applyFilterText("beta");
    std::unique_ptr<QMenu> menu(CreateItemHeaderMenu(*f.list, ItemTableModel::ColCaption, [](const QString &s) { return s; }, nullptr));
    menu->findChild<QAction *>("defaultLayout")->trigger();
    EXPECT_EQ(f.list->currentLayout(), f.list->designedLayout());
    EXPECT_EQ(f.list->proxy()->rowCount(), 4);
    // Reads back the file that the action wrote, using the test clock.
    const LoadedDataLayout saved = LoadDataLayout(DataLayoutPath(f.t.folders().settings), f.t.clock);
    ASSERT_EQ(saved.outcome, LoadedDataLayout::Outcome::Loaded);
    EXPECT_EQ(saved.layout, f.list->designedLayout());
    // Saving reports exactly one status text and nothing else.
    EXPECT_EQ(f.t.prompts.statusTexts, QStringList({"Data layout was saved"}));
}

// A layout file edited by hand or by a newer program: unknown fields, columns far out of range, the same
// column twice, every column hidden. The list takes what it can and always keeps a column to show.
TEST(ItemListLayout, OddValuesInALayoutAreBoundedNotTrusted)
{
    ListFixture f;
    DataLayout odd;
    // Every column of the list is listed once with the same values, then the two odd entries below
    // are added.
    for (int c = 0; c < ItemTableModel::ColumnCount; ++c)
        odd.columns.append({ItemFieldDefs()[size_t(ItemTableModel::fieldOf(c))].name, 0, 10, false});
    // CopiedFrom appears a second time, with a position and a width far beyond any real header.
    odd.columns.append({"CopiedFrom", 999, 100000, false});
    odd.columns.append({"NoSuchColumn", 1, 50, true});
    odd.sortField = "TheContent"; // not a column of the list
    odd.grouping = {"ItemSize", "Favorite"}; // not groupable
    odd.filterField = "CopiedFrom"; // only Caption filters are known
    odd.filterLike = "%x%";
    odd.summaries = {{"Caption", "average", ",0"}, {"Nowhere", "count", ",0"}};
    f.list->applyLayout(odd);

    QHeaderView *header = f.list->grid()->header();
    // Even though every column was listed hidden, Caption stays shown.
    EXPECT_FALSE(f.list->grid()->isColumnHidden(ItemTableModel::ColCaption)) << "one column stays";
    // The out-of-range position puts CopiedFrom at the last visual place.
    EXPECT_EQ(header->visualIndex(ItemTableModel::ColCopiedFrom), header->count() - 1);
    f.list->setColumnShown(ItemTableModel::ColCopiedFrom, true);
    // The huge width is bounded to 4000 once the column is shown.
    EXPECT_EQ(header->sectionSize(ItemTableModel::ColCopiedFrom), 4000);
    // TheContent is no column of the list, so there is no sort.
    EXPECT_EQ(f.list->proxy()->sortColumn(), -1);
    // Neither ItemSize nor Favorite plus ItemSize is taken as a grouping.
    EXPECT_EQ(f.list->proxy()->groupColumn(), -1);
    // The filter on CopiedFrom is dropped, so all four items show.
    EXPECT_EQ(f.list->proxy()->rowCount(), 4);
    // Both summaries are dropped: an average over Caption and a count over an unknown column.
    EXPECT_TRUE(f.list->currentLayout().summaries.isEmpty());
    EXPECT_TRUE(f.list->footer()->textOf(ItemTableModel::ColCaption).isEmpty());
}

TEST(ItemListLayout, DamagedFileIsSetAsideAndTheDesignedLayoutStays)
{
    ListFixture f;
    const QString path = DataLayoutPath(f.t.folders().settings);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The scrambled content has "columns" as a number instead of a list.
        file.write(Scrambled("{\"format\": \"Hoardly data layout\", \"version\": 1, \"columns\": 5}"));
    }
    f.list->restoreSavedLayout();
    EXPECT_EQ(f.list->currentLayout(), f.list->designedLayout());
    // The damaged file no longer sits at the layout path.
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_EQ(f.t.prompts.statusTexts.size(), 1);
    // The status text names the file it was set aside as.
    EXPECT_TRUE(f.t.prompts.statusTexts[0].contains("DataLayout.corrupt-")) << f.t.prompts.statusTexts[0].toStdString();
    // The damage is reported only in the status line, with no message box.
    EXPECT_TRUE(f.t.prompts.messages.isEmpty());
}

TEST(ItemListDayChange, HourlyTimerRegroupsLastUsedAfterMidnight)
{
    ListFixture f;
    QTimer *timer = f.list->dayChangeTimer();
    EXPECT_TRUE(timer->isActive());
    // 3600000 ms is one hour.
    EXPECT_EQ(timer->interval(), 3600000);
    f.list->groupByColumn(ItemTableModel::ColLastUsed);
    // All four items were used today, so there is only one Last Used group.
    ASSERT_EQ(f.list->proxy()->groupCount(), 1);
    EXPECT_TRUE(f.list->proxy()->index(0, 0).data().toString().startsWith("Last Used: Today"));
    f.t.clock = f.t.clock.addDays(1);
    // The timer's next tick, brought forward.
    QSignalSpy tick(timer, &QTimer::timeout);
    // Restarting with a 1 ms interval makes the next timeout, and so the day check, come at once.
    timer->start(1);
    ASSERT_TRUE(tick.wait(2000));
    EXPECT_TRUE(f.list->proxy()->index(0, 0).data().toString().startsWith("Last Used: Yesterday"));
    // The check also records the new day in the state.
    EXPECT_EQ(f.t.state.fCurrentDay, f.t.clock.date().day());
}

TEST(ItemListView, ACaptureIntoACollapsedGroupOpensItAndFocusesTheItem)
{
    ListFixture f;
    f.list->groupByColumn(ItemTableModel::ColFavorite);
    // The four fixture items hold ids 1 to 4, so this capture is id 5.
    f.add("epsilon", true, 1.0);
    f.t.table().requestShowItem(5);
    EXPECT_EQ(f.captionOfId(f.list->currentItemId()), "epsilon");
    EXPECT_TRUE(f.list->grid()->isExpanded(f.list->grid()->currentIndex().parent()));
    // The capture selects only the new item.
    EXPECT_EQ(f.list->selectedItemIds(), QList<int>({5}));
}

// In a long flat list the full layout after a capture waits until captures pause: meanwhile each new item
// is shown and focused at once, every laid-out row names the right item, and the layout then reaches the
// last row. A grouped list and the cards are laid out as before.
TEST(ItemListView, CapturesIntoALongFlatListAreShownAtOnceAndLaidOutWhenTheyPause)
{
    ListFixture f;
    auto *grid = static_cast<ItemGridView *>(f.list->grid());
    grid->setDeferredLayout(2, 100, 5000);
    f.showActive();
    // Hit-tests the centre of a row's rectangle and returns the item id painted there; 0 means
    // that no item was laid out at that point.
    const auto shownId = [&](int row) {
        const QModelIndex at = grid->indexAt(grid->visualRect(f.list->proxy()->index(row, ItemTableModel::ColCaption)).center());
        return at.data(ItemListProxy::ItemIdRole).toInt();
    };
    for (int n = 0; n < 3; ++n) {
        // Each capture is a minute newer than the last, so it sorts to the top of the newest-first
        // list.
        f.t.clock = f.t.clock.addSecs(60);
        f.add(QStringLiteral("new %1").arg(n), false, 1.0);
        // The first capture gets id 5, then 6 and 7.
        const int id = 5 + n;
        f.t.table().requestShowItem(id);
        EXPECT_TRUE(grid->layoutDeferred());
        EXPECT_EQ(f.list->currentItemId(), id);
        EXPECT_EQ(shownId(0), id);
        // For the first capture row 1 is item 1, because the four fixture items share one time and
        // stay in stored order; after that row 1 is the previous capture.
        EXPECT_EQ(shownId(1), n == 0 ? 1 : id - 1); // newest first, then the first four in stored order
    }
    // Seven rows: three captures and the four fixture items, so the last row is 6.
    const int lastRow = f.list->proxy()->rowCount() - 1;
    EXPECT_EQ(shownId(lastRow), 0); // not laid out yet
    // Waits up to three seconds for the deferral to end and the last row to show item 4.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !grid->layoutDeferred() && shownId(lastRow) == 4; }, 3000));
    // Item 7, the third capture, is still current after the full layout.
    EXPECT_EQ(f.list->currentItemId(), 7);

    f.list->setCardsShown(true);
    f.t.clock = f.t.clock.addSecs(60);
    f.add("in cards", false, 1.0);
    // A capture made while the cards are shown still becomes current, and stays current back in
    // the table.
    f.t.table().requestShowItem(8);
    EXPECT_EQ(f.list->currentItemId(), 8);
    f.list->setCardsShown(false);
    EXPECT_EQ(f.list->currentItemId(), 8);

    // The deferral must be over before grouping so that the check below tests grouping alone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !grid->layoutDeferred(); }, 3000));
    f.list->groupByColumn(ItemTableModel::ColFavorite);
    f.t.clock = f.t.clock.addSecs(60);
    f.add("grouped", true, 1.0);
    f.t.table().requestShowItem(9);
    // In a grouped list a capture is laid out at once.
    EXPECT_FALSE(grid->layoutDeferred());
    EXPECT_EQ(f.list->currentItemId(), 9);
}

// A row of a flat list placed by its number sits exactly where the tree view's own layout puts it, in
// either scroll mode and at any scroll position, and scrolling to a row brings exactly that row into sight.
TEST(ItemListView, FlatRowsArePlacedByNumberWhereTheTreeViewPutsThem)
{
    ListFixture f;
    // Forty more items, one per minute, make 44 rows.
    for (int n = 0; n < 40; ++n) {
        f.t.clock = f.t.clock.addSecs(60);
        f.add(QStringLiteral("more %1").arg(n), false, 1.0);
    }
    auto *grid = static_cast<ItemGridView *>(f.list->grid());
    grid->setDeferredLayout(2, 100, 5000);
    f.showActive();
    const QAbstractItemModel *proxy = f.list->proxy();
    for (const auto mode : {QAbstractItemView::ScrollPerItem, QAbstractItemView::ScrollPerPixel}) {
        grid->setVerticalScrollMode(mode);
        // The targets include the first row, the last (43) and rows in between.
        for (const int target : {30, 0, 43, 7}) {
            const QModelIndex cell = proxy->index(target, ItemTableModel::ColCaption);
            grid->scrollTo(cell);
            const QRect placed = grid->visualRect(cell);
            // Scrolling to a row puts its whole rectangle inside the viewport.
            EXPECT_TRUE(grid->viewport()->rect().contains(placed)) << mode << " row " << target;
            for (int row = 0; row < proxy->rowCount(); ++row) {
                const QModelIndex at = proxy->index(row, ItemTableModel::ColCaption);
                // The grid's own visualRect must match the QTreeView one for every row, at each
                // target and in both scroll modes.
                EXPECT_EQ(grid->visualRect(at), grid->QTreeView::visualRect(at)) << mode << " row " << row;
            }
        }
    }
}
}
