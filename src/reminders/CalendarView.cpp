/*
 * Shows one day of items as calendar events beside a three-month navigator, and offers an open
 * command on an event's right click. The constructor and the navigator's dateChosen both go
 * through showDay, which loads the day's events from the item table into the day view. Item table
 * signals schedule a reload of the same day. menuForEvent prepares the event menu and records the
 * caption that openSelected later passes to OpenCalendarItem.
 */
#include "reminders/CalendarView.h"

#include "core/SharedState.h"
#include "core/settings/Translation.h"
#include "reminders/CalendarDayView.h"
#include "reminders/DateNavigator.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

CalendarView::CalendarView(SharedState &state, QWidget *parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("calendarView"));
    m_dayLabel = new QLabel(this);
    m_dayLabel->setObjectName(QStringLiteral("m_dayLabel"));
    QFont bold = m_dayLabel->font();
    bold.setBold(true);
    m_dayLabel->setFont(bold);

    // Created without a parent; setWidget below gives the scroll area ownership, and
    // widgetResizable makes the view's width follow the viewport.
    m_dayView = new CalendarDayView;
    m_dayView->iconOf = [this](int kind) { return m_state.itemIcons.icon(kind); };
    m_dayView->isWorkDay = IsWorkDay;
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("m_scroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setWidget(m_dayView);
    m_navigator = new DateNavigator(this);

    auto *dayColumn = new QVBoxLayout;
    dayColumn->setContentsMargins(4, 4, 0, 0);
    dayColumn->addWidget(m_dayLabel);
    dayColumn->addWidget(m_scroll, 1);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addLayout(dayColumn, 1);
    row->addWidget(m_navigator);

    m_itemMenu = new QMenu(this);
    m_itemMenu->setObjectName(QStringLiteral("m_itemMenu"));
    m_openFileFolderAction = m_itemMenu->addAction(Translate(state, QStringLiteral("Open File/Folder/URL")));
    m_openFileFolderAction->setObjectName(QStringLiteral("m_openFileFolderAction"));
    connect(m_openFileFolderAction, &QAction::triggered, this, &CalendarView::openSelected);

    connect(m_navigator, &DateNavigator::dateChosen, this, &CalendarView::showDay);
    connect(m_dayView, &CalendarDayView::eventContextMenuRequested, this, &CalendarView::eventMenu);

    // The calendar follows the item table; a burst of changes is drawn once.
    m_refreshTimer = new QTimer(this);
    // Single-shot and restarted by every change, so a burst of signals ends in one refresh 50 ms
    // after the last one.
    m_refreshTimer->setSingleShot(true);
    m_refreshTimer->setInterval(50);
    connect(m_refreshTimer, &QTimer::timeout, this, &CalendarView::refresh);
    const ItemTable *table = &state.items;
    for (auto signal : {&ItemTable::tableReset, &ItemTable::bulkUpdateFinished})
        connect(table, signal, this, &CalendarView::refreshSoon);
    for (auto signal : {&ItemTable::recordInserted, &ItemTable::recordUpdated, &ItemTable::recordRemoved})
        connect(table, signal, this, &CalendarView::refreshSoon);

    showDay(state.now().date());
    // Once laid out: start at the working day's morning, or at the last event when it lies later, so that
    // the latest items are in sight.
    QTimer::singleShot(0, this, [this] { m_scroll->verticalScrollBar()->setValue(openingTop()); });
}

int CalendarView::openingTop() const
{
    // 8 * 60 = 480 minutes past midnight, the 08:00 mark.
    const int morning = m_dayView->layout().topOfTime(8 * 60);
    if (m_dayView->events().isEmpty())
        return morning;
    // Takes the list's last event and the top of its slot; qMax keeps the view from opening above
    // 08:00.
    const int lastSlot = CalendarDayLayout::slotOf(m_dayView->events().last().lastUsed);
    return qMax(morning, m_dayView->layout().timeSlots()[lastSlot].top);
}

QDate CalendarView::day() const
{
    return m_dayView->day();
}

void CalendarView::showDay(QDate day)
{
    // The navigator's setSelectedDate does not emit dateChosen, so showing a day never re-enters
    // showDay.
    m_navigator->setSelectedDate(day);
    m_dayLabel->setText(QLocale().toString(day, QLocale::LongFormat));
    m_dayView->setDay(day, EventsOfDay(m_state.items, day));
}

void CalendarView::refreshSoon()
{
    // Single changes during a bulk update are ignored; bulkUpdateFinished schedules the refresh
    // once the update ends.
    if (!m_state.items.inBulkUpdate())
        m_refreshTimer->start();
}

void CalendarView::refresh()
{
    // Reloads the day already shown; the chosen day never changes here.
    m_dayView->setDay(day(), EventsOfDay(m_state.items, day()));
}

QMenu *CalendarView::menuForEvent(int eventIndex)
{
    const QVector<CalendarEvent> &events = m_dayView->events();
    if (eventIndex < 0 || eventIndex >= events.size())
        return nullptr;
    // The event is selected before the kind check, so a plain text or HTML event is still
    // highlighted even though it gets no menu.
    m_dayView->setSelectedEvent(eventIndex);
    const CalendarEvent &event = events[eventIndex];
    if (!CalendarEventHasMenu(event.contentType))
        return nullptr;
    // The caption is kept now, so the command opens this event even if a refresh replaces the
    // event list while the menu is open.
    m_menuCaption = event.caption;
    m_openFileFolderAction->setIcon(m_state.itemIcons.icon(event.contentType));
    return m_itemMenu;
}

void CalendarView::eventMenu(int eventIndex, const QPoint &globalPos)
{
    // popup does not block; the action's triggered signal later reaches openSelected.
    if (QMenu *menu = menuForEvent(eventIndex))
        menu->popup(globalPos);
}

void CalendarView::openSelected()
{
    // Goes through the replaceable opener member, so the desktop launch can be swapped.
    OpenCalendarItem(m_state.folders.working, m_menuCaption, opener);
}
