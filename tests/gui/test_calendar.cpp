/*
 * Tests the day calendar at three levels. First the layout of a day's events into 288 five-minute
 * slots, then the query that picks one day's items from the item table. Last the whole
 * CalendarView with its day view, menus, opening scroll position and three-month navigator. The
 * view tests start from four items at 09:01 to 09:04 and replace the opener's callbacks, so
 * opening only records its target.
 */
#include "TestState.h"

#include "capture/ItemIcons.h"
#include "core/DateTime.h"
#include "reminders/CalendarDayLayout.h"
#include "reminders/CalendarDayView.h"
#include "reminders/CalendarView.h"
#include "reminders/DateNavigator.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QCalendarWidget>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// Appends an item whose caption and content are the same text, with the given content type and
// last-used time.
int addEvent(ItemTable &table, const QString &caption, const QDateTime &lastUsed, int kind)
{
    ItemRecord newItem;
    newItem.values[fCaption] = caption;
    newItem.values[fTheContent] = caption;
    newItem.values[fContentType] = kind;
    newItem.values[fLastUsed] = DayTime::fromDateTime(lastUsed);
    return table.appendItem(std::move(newItem));
}

// Every time falls on one fixed day, the day the view tests expect CalendarView to show first.
QDateTime at(int h, int m, int s = 0)
{
    return QDateTime(QDate(2026, 12, 13), QTime(h, m, s));
}
}

TEST(CalendarLayout, EventsSitInTheirFiveMinuteSlotsAndManyInOneMinuteAreStackedOrCounted)
{
    QVector<CalendarEvent> events;
    int id = 1;
    const auto add = [&](const QDateTime &when) {
        events.append({id++, DayTime::fromDateTime(when), QStringLiteral("e%1").arg(id), 0});
    };
    add(at(0, 0));
    add(at(10, 2, 10));
    add(at(10, 4, 59)); // same slot as 10:02
    for (int i = 0; i < 7; ++i)
        add(at(14, 7, i)); // seven in one minute
    add(at(23, 59, 59));
    const int line = 20, ruler = 64;
    const CalendarDayLayout layout(events, 600, line, ruler);

    // 24 hours of 12 five-minute slots each make 288.
    ASSERT_EQ(layout.timeSlots().size(), 288);
    const auto slotOfEvent = [&](int e) { return CalendarDayLayout::slotOf(events[e].lastUsed); };
    EXPECT_EQ(slotOfEvent(0), 0);
    // 10:02:10 and 10:04:59 both fall in slot 10 × 12 = 120, since 10:04:59 is still before 10:05.
    EXPECT_EQ(slotOfEvent(1), 10 * 12);
    EXPECT_EQ(slotOfEvent(2), 10 * 12);
    // 14:07 lies in 14:05 to 14:10, the second slot of hour 14.
    EXPECT_EQ(slotOfEvent(3), 14 * 12 + 1);
    EXPECT_EQ(slotOfEvent(10), 287);

    // Empty slots take one line; a slot grows with its events.
    const auto &slot10 = layout.timeSlots()[10 * 12];
    EXPECT_EQ(slot10.top, 10 * 12 * line);
    EXPECT_EQ(slot10.height, 2 * line);
    const auto &slot14 = layout.timeSlots()[14 * 12 + 1];
    EXPECT_EQ(slot14.eventCount, 7);
    EXPECT_EQ(slot14.hiddenCount, 7 - CalendarDayLayout::MaxShownPerSlot);
    EXPECT_EQ(slot14.height, (CalendarDayLayout::MaxShownPerSlot + 1) * line) << "shown ones plus the count line";
    // 284 empty slots of one line each, plus slot 0 (1 line), slot 120 (2), slot 169 (5, which
    // equals MaxShownPerSlot + 1 only if that is 4) and slot 287 (1).
    EXPECT_EQ(layout.height(), (288 - 4) * line + 1 * line + 2 * line + 5 * line + 1 * line);

    // No two drawn events overlap, and each lies right of the time scale inside its slot.
    const auto &placed = layout.placed();
    // One rectangle per event, except in the crowded slot, which draws MaxShownPerSlot of its
    // seven and gives the rest a count line.
    EXPECT_EQ(placed.size(), 1 + 2 + CalendarDayLayout::MaxShownPerSlot + 1);
    for (int i = 0; i < placed.size(); ++i) {
        const auto &slot = layout.timeSlots()[slotOfEvent(placed[i].event)];
        EXPECT_GE(placed[i].rect.left(), ruler);
        EXPECT_GE(placed[i].rect.top(), slot.top);
        EXPECT_LE(placed[i].rect.bottom(), slot.top + slot.height);
        for (int j = i + 1; j < placed.size(); ++j)
            EXPECT_FALSE(placed[i].rect.intersects(placed[j].rect)) << i << " and " << j;
    }
    // Hit test: the point inside each drawn event finds it; the ruler and the count line find none.
    for (const auto &p : placed)
        EXPECT_EQ(layout.eventAt(p.rect.center()), p.event);
    // x = 10 lies on the ruler, left of every event.
    EXPECT_EQ(layout.eventAt(QPoint(10, slot10.top + 5)), -1);
    EXPECT_EQ(layout.eventAt(slot14.moreRect.center()), -1);
    EXPECT_EQ(layout.countLineAt(slot14.moreRect.center()), 14 * 12 + 1);
    EXPECT_EQ(layout.countLineAt(placed[0].rect.center()), -1);

    // Expanded, the slot lists all seven and counts none.
    const CalendarDayLayout expanded(events, 600, line, ruler, {14 * 12 + 1});
    EXPECT_EQ(expanded.timeSlots()[14 * 12 + 1].height, 7 * line);
    EXPECT_EQ(expanded.timeSlots()[14 * 12 + 1].hiddenCount, 0);
    EXPECT_EQ(expanded.placed().size(), 1 + 2 + 7 + 1);
}

TEST(CalendarLayout, EventsOfDayTakeTheItemsOfThatDayInOrderOfTime)
{
    TestState t;
    addEvent(t.table(), QStringLiteral("late"), at(18, 0), 0);
    addEvent(t.table(), QStringLiteral("yesterday"), at(23, 0).addDays(-1), 0);
    addEvent(t.table(), QStringLiteral("early"), at(7, 30), 4);
    addEvent(t.table(), QStringLiteral("midnight after"), at(0, 0).addDays(1), 0);
    // The day before and the following midnight are left out; the two left come back ordered by
    // time, not by insertion.
    const QVector<CalendarEvent> events = EventsOfDay(t.table(), QDate(2026, 12, 13));
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0].caption, QStringLiteral("early"));
    EXPECT_EQ(events[0].contentType, 4);
    EXPECT_EQ(events[1].caption, QStringLiteral("late"));
}

class CalendarViewTest : public ::testing::Test
{
protected:
    TestState t;
    QStringList opened;
    std::unique_ptr<CalendarView> view;

    void SetUp() override
    {
        ResetItemIcons(t.state);
        // Four items one minute apart; their content types decide which ones get an open menu
        // below.
        addEvent(t.table(), QStringLiteral("plain"), at(9, 1), 0);
        addEvent(t.table(), QStringLiteral("<b>html</b>"), at(9, 2), 5);
        addEvent(t.table(), QStringLiteral("https://example.org/page"), at(9, 3), 4);
        addEvent(t.table(), QStringLiteral("report.pdf"), at(9, 4), 1);
        view = std::make_unique<CalendarView>(t.state);
        // No file counts as a text file, every path has an open command, and opening only appends
        // to opened.
        view->opener.isTextFile = [](const QString &) { return false; };
        view->opener.hasOpenCommand = [](const QString &) { return true; };
        view->opener.openInTextEditor = [this](const QString &p) { opened << QStringLiteral("editor:") + p; };
        view->opener.openUrl = [this](const QUrl &u) { opened << u.toString(); };
        view->resize(900, 700);
        view->show();
    }
};

TEST_F(CalendarViewTest, ShowsTodayWithEveryItemAndThreeMonthsWithSaturdayOff)
{
    EXPECT_EQ(view->day(), QDate(2026, 12, 13));
    EXPECT_EQ(view->dayView()->events().size(), 4);
    DateNavigator *nav = view->navigator();
    EXPECT_EQ(nav->month(0)->monthShown(), 12);
    EXPECT_EQ(nav->month(1)->monthShown(), 1);
    EXPECT_EQ(nav->month(2)->monthShown(), 2);
    EXPECT_EQ(nav->month(2)->yearShown(), 2027);
    EXPECT_TRUE(IsWorkDay(QDate(2026, 12, 13))) << "Sunday";
    EXPECT_FALSE(IsWorkDay(QDate(2026, 12, 12))) << "Saturday";

    // A new item of the day appears; another day shows its own items.
    addEvent(t.table(), QStringLiteral("new"), at(11, 0), 0);
    // The view picks up table changes a moment later, so the new item is waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->dayView()->events().size() == 5; }, 3000));
    view->showDay(QDate(2026, 12, 14));
    EXPECT_TRUE(view->dayView()->events().isEmpty());
}

TEST_F(CalendarViewTest, OnlyItemsOfTheirOwnKindOfferOpenWithTheirIcon)
{
    const auto &events = view->dayView()->events();
    ASSERT_EQ(events.size(), 4);
    EXPECT_EQ(view->menuForEvent(0), nullptr) << "plain text";
    EXPECT_EQ(view->menuForEvent(1), nullptr) << "HTML";
    // menuForEvent selects the event even when it returns no menu.
    EXPECT_EQ(view->dayView()->selectedEvent(), 1) << "selected on right click all the same";
    QMenu *menu = view->menuForEvent(2);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Open File/Folder/URL"));
    EXPECT_FALSE(menu->actions()[0]->icon().isNull());
    menu->actions()[0]->trigger();
    EXPECT_EQ(opened, QStringList{"https://example.org/page"});

    ASSERT_NE(view->menuForEvent(3), nullptr);
    view->openFileFolderAction()->trigger();
    // The file item opens as a file URL made from the working folder and its content.
    EXPECT_EQ(opened.last(), QUrl::fromLocalFile(t.folders().working + QStringLiteral("report.pdf")).toString());
}

TEST_F(CalendarViewTest, AClickOnTheCountLineListsTheRestOfTheSlot)
{
    for (int i = 0; i < 6; ++i)
        addEvent(t.table(), QStringLiteral("burst %1").arg(i), at(16, 20, i), 0);
    CalendarDayView *day = view->dayView();
    // 16:20 falls in slot 16 × 12 + 4 = 196; its six items need a count line.
    const int slot = 16 * 12 + 4;
    // The calendar follows the table a moment later (a burst is drawn once); a busy machine takes longer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return day->layout().timeSlots()[slot].moreRect.isValid(); }, 3000));
    const QRect more = day->layout().timeSlots()[slot].moreRect;
    ASSERT_TRUE(more.isValid());
    // Clicking the count line expands the slot: nothing stays hidden and all ten events are
    // placed.
    QTest::mouseClick(day, Qt::LeftButton, {}, more.center());
    EXPECT_EQ(day->layout().timeSlots()[slot].hiddenCount, 0);
    EXPECT_EQ(day->layout().placed().size(), 4 + 6);
}

TEST_F(CalendarViewTest, ARightClickOnAnEventSelectsItAndEmptySpaceHasNoMenu)
{
    CalendarDayView *day = view->dayView();
    const auto &placed = day->layout().placed();
    ASSERT_EQ(placed.size(), 4);
    QSignalSpy requested(day, &CalendarDayView::eventContextMenuRequested);
    // A context menu on the fourth event selects it and requests its menu once.
    QContextMenuEvent onEvent(QContextMenuEvent::Mouse, placed[3].rect.center(), day->mapToGlobal(placed[3].rect.center()));
    QApplication::sendEvent(day, &onEvent);
    EXPECT_EQ(day->selectedEvent(), 3);
    ASSERT_EQ(requested.size(), 1);
    // The menu is closed so the next event reaches the day view.
    view->itemMenu()->close();
    // A point right of the ruler at 20:00, where there is no item.
    const QPoint empty(CalendarDayView::RulerWidth + 50, day->layout().topOfTime(20 * 60) + 5);
    QContextMenuEvent onNothing(QContextMenuEvent::Mouse, empty, day->mapToGlobal(empty));
    QApplication::sendEvent(day, &onNothing);
    // The empty spot requests nothing more and clears the selection.
    EXPECT_EQ(requested.size(), 1);
    EXPECT_EQ(day->selectedEvent(), -1);
}

// The day opens where its latest items are: at the last event when it lies after 08:00, else at 08:00.
TEST_F(CalendarViewTest, OpensAtTheLastEventWhenItLiesAfterTheMorning)
{
    const CalendarDayLayout &layout = view->dayView()->layout();
    const int morning = layout.topOfTime(8 * 60);
    // The top of the slot that holds 09:04, the latest item.
    const int lastEvent = layout.timeSlots()[CalendarDayLayout::slotOf(DayTime::fromDateTime(at(9, 4)))].top;
    ASSERT_GT(lastEvent, morning);
    EXPECT_EQ(view->openingTop(), lastEvent);
    QScrollBar *scroll = view->dayScroll()->verticalScrollBar();
    // The bar may not reach a slot near the end, so the expected value is capped at its maximum;
    // scrolling happens after the view is shown, hence the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return scroll->value() == qMin(lastEvent, scroll->maximum()); }, 1000));
    EXPECT_GT(scroll->value(), morning) << "not the morning when later items exist";

    // A day whose items all lie before 08:00 opens at 08:00; so does an empty one.
    t.table().clear();
    addEvent(t.table(), QStringLiteral("early"), at(6, 30), 0);
    CalendarView early(t.state);
    early.resize(900, 700);
    EXPECT_EQ(early.openingTop(), early.dayView()->layout().topOfTime(8 * 60));
    t.table().clear();
    CalendarView empty(t.state);
    EXPECT_EQ(empty.openingTop(), empty.dayView()->layout().topOfTime(8 * 60));
}

// Every month of the navigator is named: the first by its navigation bar, the others by a line of their own.
TEST_F(CalendarViewTest, EveryMonthShownIsNamed)
{
    DateNavigator *nav = view->navigator();
    // Only the first month shows its navigation bar; the second and third are named by labels
    // below.
    EXPECT_TRUE(nav->month(0)->isNavigationBarVisible());
    const QString names[] = {MonthName(QDate(2026, 12, 1)), MonthName(QDate(2027, 1, 1)), MonthName(QDate(2027, 2, 1))};
    for (int row = 0; row < DateNavigator::MonthCount; ++row)
        EXPECT_EQ(nav->monthName(row), names[row]) << row;
    for (int row = 1; row < DateNavigator::MonthCount; ++row) {
        auto *label = nav->findChild<QLabel *>(QStringLiteral("m_monthName%1").arg(row));
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->isVisible());
        EXPECT_EQ(label->text(), names[row]);
    }
    // January's name carries the new year.
    EXPECT_TRUE(names[1].contains(QLatin1String("2027")));

    // Paging follows: the next month first, its two successors named below it.
    nav->month(0)->showNextMonth();
    EXPECT_EQ(nav->monthName(1), MonthName(QDate(2027, 2, 1)));
    EXPECT_EQ(nav->monthName(2), MonthName(QDate(2027, 3, 1)));
}
