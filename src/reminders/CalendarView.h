#pragma once
#include "reminders/CalendarItemOpen.h"

#include <QDate>
#include <QHash>
#include <QIcon>
#include <QWidget>

class CalendarDayView;
class DateNavigator;
class QAction;
class QLabel;
class QMenu;
class QScrollArea;
class QTimer;
struct SharedState;

// The calendar of items, shown in place of the item list and the preview: the day view of the chosen
// day beside a navigator of three months. Every item is an event at its LastUsed with its item icon;
// nothing can be changed here. A right click on an event of an item of its own (not plain text or HTML)
// offers "Open File/Folder/URL" with the item's icon.
class CalendarView final : public QWidget
{
    Q_OBJECT
public:
    explicit CalendarView(SharedState &state, QWidget *parent = nullptr);

    // How the menu command opens an item; the desktop's by default.
    ItemOpener opener = ItemOpener::system();

    void showDay(QDate day);
    QDate day() const;
    CalendarDayView *dayView() const { return m_dayView; }
    DateNavigator *navigator() const { return m_navigator; }
    QMenu *itemMenu() const { return m_itemMenu; }
    QAction *openFileFolderAction() const { return m_openFileFolderAction; }
    QScrollArea *dayScroll() const { return m_scroll; }
    // Where the day view opens: the top of 08:00, or of the last event's time when that lies later.
    int openingTop() const;
    // The menu for an event of the day view, prepared as a right click would (null: no menu).
    QMenu *menuForEvent(int eventIndex);

private:
    void refreshSoon();
    void refresh();
    void eventMenu(int eventIndex, const QPoint &globalPos);
    void openSelected();

    SharedState &m_state;
    QLabel *m_dayLabel = nullptr;
    QScrollArea *m_scroll = nullptr;
    CalendarDayView *m_dayView = nullptr;
    DateNavigator *m_navigator = nullptr;
    QMenu *m_itemMenu = nullptr;
    QAction *m_openFileFolderAction = nullptr;
    QTimer *m_refreshTimer = nullptr;
    QString m_menuCaption; // the caption of the event the menu was opened on
};
