// Finding items in the list: the filter as it is typed (caption and content, case and accents folded), the
// column filters with their date ranges, the "No items match" label and the list's designed order.
#include "TestState.h"
#include "core/DateTime.h"
#include "items/ColumnFilterPopup.h"
#include "items/DataLayout.h"
#include "items/ItemColumnFilters.h"
#include "items/ItemFilterBox.h"
#include "items/ItemHeaderMenu.h"
#include "items/ItemListProxy.h"
#include "items/ItemListView.h"
#include "items/ItemTableModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {
struct Item
{
    const char *caption;
    const char *content;
    const char *copiedFrom;
    int daysAgo;
};

// Today is Sunday 13 December 2026 (TestState's clock); weeks start on Monday.
const Item Items[] = {
    {"Trip notes", "Hotel in Köln, two nights", "Mail", 40},
    {"Shopping", "milk, bread", "Notes", 9},
    {"KÖLN photos", "", "Files", 1},
    {"Report", "Résumé of the year", "Mail", 0},
};

struct SearchFixture
{
    TestState t;
    std::unique_ptr<ItemListView> list;
    std::unique_ptr<ItemFilterBox> box;

    SearchFixture()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        for (const Item &item : Items)
            add(item);
        list = std::make_unique<ItemListView>(t.state);
        list->proxy()->setClock(t.state.now, Qt::Monday);
        list->resize(900, 400);
        box = std::make_unique<ItemFilterBox>(*list);
    }
    ~SearchFixture() { QLocale::setDefault(QLocale::c()); }

    void add(const Item &item)
    {
        ItemTable &table = t.table();
        ItemRecord newItem;
        newItem.values[fCaption] = QString::fromUtf8(item.caption);
        if (*item.content)
            newItem.values[fTheContent] = QString::fromUtf8(item.content);
        newItem.values[fCopiedFrom] = QString::fromUtf8(item.copiedFrom);
        newItem.values[fLastUsed] = DayTime::fromDateTime(t.clock.addDays(-item.daysAgo));
        table.appendItem(std::move(newItem));
    }
    // The captions shown, in display order (not grouped).
    QStringList shown() const
    {
        QStringList captions;
        for (int r = 0; r < list->proxy()->rowCount(); ++r)
            captions << list->proxy()->index(r, ItemTableModel::ColCaption).data().toString();
        return captions;
    }
    QStringList shownSorted() const
    {
        QStringList s = shown();
        s.sort();
        return s;
    }
    // Types into the box and waits for the list to follow.
    void type(const QString &text)
    {
        box->edit()->clear();
        QTest::keyClicks(box->edit(), text);
        QTRY_VERIFY(!box->typingTimer()->isActive());
    }
};

TEST(ItemListSearch, FollowsTheTypingAfterAPauseOverCaptionAndContent)
{
    SearchFixture f;
    QTest::keyClicks(f.box->edit(), "koln");
    EXPECT_TRUE(f.box->typingTimer()->isActive());
    EXPECT_EQ(f.box->typingTimer()->interval(), ItemFilterBox::TypingPause);
    EXPECT_EQ(f.list->proxy()->rowCount(), 4) << "nothing happens while the keys come";
    QTRY_COMPARE(f.shownSorted(), QStringList({"KÖLN photos", "Trip notes"}));
    EXPECT_EQ(f.list->filterText(), "koln");

    // Case, accents, "_" and "%" in one table; the caption or the content may hold the text.
    const std::pair<const char *, QStringList> cases[] = {
        {"KÖLN", {"KÖLN photos", "Trip notes"}},
        {"resume", {"Report"}},
        {"r_sum_ of", {"Report"}},
        {"hotel%nights", {"Trip notes"}},
        {"nights%hotel", {}},
        {"MILK", {"Shopping"}},
        {"k_ln p", {"KÖLN photos"}},
    };
    for (const auto &[typed, expected] : cases) {
        f.type(QString::fromUtf8(typed));
        EXPECT_EQ(f.shownSorted(), expected) << typed;
    }
    // Emptying the box shows every item again.
    f.type(QString());
    EXPECT_EQ(f.list->proxy()->rowCount(), 4);
    EXPECT_TRUE(f.list->filterText().isEmpty());
}

TEST(ItemListSearch, NoItemsMatchShowsOnlyWhileFiltersLeaveNothing)
{
    SearchFixture f;
    f.list->show();
    QLabel *label = f.list->noMatchLabel();
    EXPECT_EQ(label->text(), "No items match");
    EXPECT_FALSE(label->isVisible());
    QSignalSpy current(f.list.get(), &ItemListView::currentItemChanged);
    f.list->applyFilterText("zebra");
    EXPECT_EQ(f.list->proxy()->rowCount(), 0);
    EXPECT_TRUE(label->isVisible());
    EXPECT_FALSE(f.list->noItemsLabel()->isVisible());
    EXPECT_EQ(f.list->currentStoredRow(), -1);
    EXPECT_GE(current.count(), 1) << "the preview hears that nothing is focused";

    // A new item that matches takes the label away.
    f.add({"Zebra crossing", "", "Mail", 0});
    EXPECT_EQ(f.list->proxy()->rowCount(), 1);
    EXPECT_FALSE(label->isVisible());
    f.list->clearFilter();
    EXPECT_FALSE(label->isVisible());

    // A column filter that leaves nothing shows it too.
    f.list->setColumnValues(ItemTableModel::ColCopiedFrom, {"Nobody"});
    EXPECT_TRUE(label->isVisible());
}

// The folded texts follow every change of the table while a filter is in force.
TEST(ItemListSearch, NewChangedAndDeletedItemsAreSearchedAsTheyAreNow)
{
    SearchFixture f;
    f.list->applyFilterText("köln");
    ASSERT_EQ(f.shownSorted(), QStringList({"KÖLN photos", "Trip notes"}));
    ItemTable &table = f.t.table();

    f.add({"Dom", "Cologne is Koeln or KOLN", "Web", 0});
    EXPECT_EQ(f.shownSorted(), QStringList({"Dom", "KÖLN photos", "Trip notes"}));

    // The trip's content no longer names the city: it leaves the list; the shopping list now does.
    const auto idAt = [&table](int storedRow) { return table.storedRecord(storedRow).values[fID].toInt(); };
    table.updateItem(idAt(0), {{fTheContent, QStringLiteral("Hotel in Bonn")}});
    table.updateItem(idAt(1), {{fTheContent, QStringLiteral("Kölsch from Köln")}});
    EXPECT_EQ(f.shownSorted(), QStringList({"Dom", "KÖLN photos", "Shopping"}));

    // Deleting a row before the others keeps every folded text with its item.
    table.deleteItems({idAt(0)});
    EXPECT_EQ(f.shownSorted(), QStringList({"Dom", "KÖLN photos", "Shopping"}));
    f.list->applyFilterText("bread");
    EXPECT_EQ(f.shownSorted(), QStringList()) << "the shopping list's content changed";
    f.list->applyFilterText("cologne");
    EXPECT_EQ(f.shownSorted(), QStringList({"Dom"}));
    EXPECT_EQ(f.list->proxy()->searchIndex().size(), table.storedCount());
}

TEST(ItemListColumnFilters, ValuesAndDateRangesCombineWithTheTextFilter)
{
    SearchFixture f;
    const int from = ItemTableModel::ColCopiedFrom;
    const int lastUsed = ItemTableModel::ColLastUsed;
    f.list->setColumnValues(from, {"Mail"});
    EXPECT_EQ(f.shownSorted(), QStringList({"Report", "Trip notes"}));
    f.list->setColumnValues(from, {"Mail", "Files"});
    EXPECT_EQ(f.shownSorted(), QStringList({"KÖLN photos", "Report", "Trip notes"}));

    // Today is Sunday 13 December: yesterday is Saturday the 12th, this week began on Monday the 7th.
    const std::pair<QList<DateRange>, QStringList> ranges[] = {
        {{DateRange::Today}, {"Report"}},
        {{DateRange::Yesterday}, {"KÖLN photos"}},
        {{DateRange::ThisWeek}, {"KÖLN photos", "Report"}},
        {{DateRange::LastWeek}, {}}, // the shopping list was copied from "Notes"
        {{DateRange::LastMonth}, {"Trip notes"}},
        {{DateRange::Today, DateRange::LastMonth}, {"Report", "Trip notes"}},
        {{DateRange::Tomorrow, DateRange::InFuture}, {}},
    };
    for (const auto &[r, expected] : ranges) {
        f.list->setColumnRanges(lastUsed, r);
        EXPECT_EQ(f.shownSorted(), expected) << DateRanges::caption(r.front()).toStdString();
    }
    // With the text filter: both must pass.
    f.list->setColumnRanges(lastUsed, {DateRange::ThisMonth, DateRange::LastMonth});
    f.list->applyFilterText("koln");
    EXPECT_EQ(f.shownSorted(), QStringList({"KÖLN photos", "Trip notes"}));
    f.list->clearColumnFilter(from);
    f.list->setColumnRanges(lastUsed, {DateRange::ThisWeek});
    EXPECT_EQ(f.shownSorted(), QStringList({"KÖLN photos"}));

    // The day moves on: at the next hourly check "this week" is counted from the new day.
    f.list->clearFilter();
    f.t.clock = f.t.clock.addDays(1); // Monday the 14th: a new week
    f.list->checkDayChange();
    EXPECT_EQ(f.shownSorted(), QStringList());
    f.list->setColumnRanges(lastUsed, {DateRange::LastWeek});
    EXPECT_EQ(f.shownSorted(), QStringList({"KÖLN photos", "Report"}));
}

TEST(ItemListColumnFilters, TheHeaderMenuDropsDownAListToTick)
{
    SearchFixture f;
    f.list->show();
    const int from = ItemTableModel::ColCopiedFrom;
    std::unique_ptr<QMenu> menu(CreateItemHeaderMenu(*f.list, from, [](const QString &t) { return t; }, nullptr));
    QAction *filter = menu->findChild<QAction *>("filterColumn");
    ASSERT_NE(filter, nullptr);
    EXPECT_TRUE(filter->isEnabled());
    filter->trigger();
    auto *popup = f.list->findChild<ColumnFilterPopup *>("columnFilterPopup");
    ASSERT_NE(popup, nullptr);
    QListWidget *values = popup->valueList();
    // "(All)" first, then the values, the most frequent first.
    ASSERT_EQ(values->count(), 4);
    EXPECT_EQ(values->item(0)->text(), "(All)");
    EXPECT_EQ(values->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(values->item(1)->text(), "Mail (2)");
    values->item(2)->setCheckState(Qt::Checked); // "Files (1)"
    EXPECT_EQ(f.shownSorted(), QStringList({"KÖLN photos"}));
    EXPECT_EQ(values->item(0)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(f.list->proxy()->headerData(from, Qt::Horizontal, Qt::DecorationRole).isNull()) << "the header shows the filter";
    values->item(1)->setCheckState(Qt::Checked);
    EXPECT_EQ(f.shownSorted(), QStringList({"KÖLN photos", "Report", "Trip notes"}));
    values->item(0)->setCheckState(Qt::Checked); // "(All)"
    EXPECT_EQ(f.list->proxy()->rowCount(), 4);
    EXPECT_EQ(values->item(1)->checkState(), Qt::Unchecked);
    EXPECT_TRUE(f.list->proxy()->headerData(from, Qt::Horizontal, Qt::DecorationRole).isNull());
    popup->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Last Used offers the date ranges, past and future; Caption offers no filter list.
    std::unique_ptr<QMenu> dateMenu(CreateItemHeaderMenu(*f.list, ItemTableModel::ColLastUsed, [](const QString &t) { return t; }, nullptr));
    dateMenu->findChild<QAction *>("filterColumn")->trigger();
    auto *datePopup = f.list->findChild<ColumnFilterPopup *>("columnFilterPopup");
    ASSERT_NE(datePopup, nullptr);
    QStringList captions;
    for (int i = 0; i < datePopup->valueList()->count(); ++i)
        captions << datePopup->valueList()->item(i)->text();
    for (const char *c : {"(All)", "Today", "Yesterday", "This week", "Last week", "This month", "Last month", "Tomorrow", "Next week"})
        EXPECT_TRUE(captions.contains(QString::fromLatin1(c))) << c;
    datePopup->valueList()->item(1)->setCheckState(Qt::Checked); // Today
    EXPECT_EQ(f.shownSorted(), QStringList({"Report"}));
    datePopup->close();
    std::unique_ptr<QMenu> captionMenu(CreateItemHeaderMenu(*f.list, ItemTableModel::ColCaption, [](const QString &t) { return t; }, nullptr));
    EXPECT_FALSE(captionMenu->findChild<QAction *>("filterColumn")->isEnabled());
}

TEST(ItemListColumnFilters, SavedWithTheLayoutAndBackInANewList)
{
    SearchFixture f;
    f.list->setColumnValues(ItemTableModel::ColCopiedFrom, {"Mail"});
    f.list->setColumnRanges(ItemTableModel::ColLastUsed, {DateRange::Today, DateRange::Yesterday});
    f.list->saveLayout();

    ItemListView again(f.t.state);
    again.proxy()->setClock(f.t.state.now, Qt::Monday);
    again.restoreSavedLayout();
    EXPECT_EQ(again.proxy()->columnFilters(), f.list->proxy()->columnFilters());
    EXPECT_EQ(again.proxy()->rowCount(), 1) << "Report";
    // Default Layout takes them away.
    again.restoreDefaultLayout();
    EXPECT_TRUE(again.proxy()->columnFilters().isEmpty());
    EXPECT_EQ(again.proxy()->rowCount(), 4);
}

// As designed the list starts with the newest item, and FocusFirstRecord focuses it; an item used again
// moves to the top.
TEST(ItemListLayout, DesignedOrderIsNewestFirstAndFocusesTheNewest)
{
    SearchFixture f;
    EXPECT_EQ(f.list->grid()->header()->sortIndicatorSection(), int(ItemTableModel::ColLastUsed));
    EXPECT_EQ(f.list->grid()->header()->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(f.shown(), QStringList({"Report", "KÖLN photos", "Shopping", "Trip notes"}));
    f.list->FocusFirstRecord();
    EXPECT_EQ(f.list->currentStoredRow(), 3) << "the newest item";

    ItemTable &table = f.t.table();
    table.updateItem(table.storedRecord(1).values[fID].toInt(), {{fLastUsed, DayTime::fromDateTime(f.t.clock.addSecs(60))}});
    EXPECT_EQ(f.shown().front(), "Shopping");
    EXPECT_EQ(f.list->designedLayout().sortField, "LastUsed");
    EXPECT_TRUE(f.list->designedLayout().sortDescending);
}

// The caption column takes whatever width the other columns leave.
TEST(ItemListLayout, CaptionTakesTheFreeWidth)
{
    SearchFixture f;
    f.list->resize(1400, 400);
    f.list->show();
    QApplication::processEvents();
    QHeaderView *header = f.list->grid()->header();
    int others = 0;
    for (int c = 0; c < header->count(); ++c)
        if (c != ItemTableModel::ColCaption && !header->isSectionHidden(c))
            others += header->sectionSize(c);
    EXPECT_GE(header->sectionSize(ItemTableModel::ColCaption) + others, f.list->grid()->viewport()->width() - 2);
    EXPECT_GT(header->sectionSize(ItemTableModel::ColCaption), 400);
}

// Keys in the list that belong to the search: a printable character goes to the filter box (the box takes
// the focus with it), Esc is reported; a blank still selects.
TEST(ItemListKeys, PrintableCharactersGoToTheFilterBox)
{
    QWidget window; // destroyed after the fixture, which deletes its list and box first
    SearchFixture f;
    f.list->setParent(&window);
    f.box->setParent(&window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    f.list->focusList();
    EXPECT_TRUE(f.list->grid()->hasFocus());
    EXPECT_TRUE(f.list->grid()->currentIndex().isValid());
    QTest::keyClick(f.list->grid(), Qt::Key_K);
    EXPECT_TRUE(f.box->edit()->hasFocus());
    EXPECT_EQ(f.box->edit()->text(), "k");
    QTest::keyClicks(f.box->edit(), "oln");
    QTRY_COMPARE(f.list->proxy()->rowCount(), 2);

    // Down goes back into the list, on a row.
    QTest::keyClick(f.box->edit(), Qt::Key_Down);
    EXPECT_TRUE(f.list->grid()->hasFocus());
    EXPECT_GE(f.list->currentStoredRow(), 0);
    QSignalSpy escape(f.list.get(), &ItemListView::escapePressed);
    QTest::keyClick(f.list->grid(), Qt::Key_Escape);
    EXPECT_EQ(escape.count(), 1);
    // Ctrl with a letter is no search.
    QTest::keyClick(f.list->grid(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(f.list->grid()->hasFocus());
    EXPECT_EQ(f.box->edit()->text(), "koln");
}
}
