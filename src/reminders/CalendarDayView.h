#pragma once
#include "reminders/CalendarDayLayout.h"

#include <QDate>
#include <QHash>
#include <QIcon>
#include <QPixmap>
#include <QWidget>

#include <functional>
#include <optional>

// One day of the calendar: the 5-minute time scale and the day's events, each with its item's icon, as
// CalendarDayLayout places them. Its height follows the content; put it in a scroll area. Nothing can be
// edited, moved or sized; a right click selects the event under the mouse and reports it.
class CalendarDayView final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int RulerWidth = 64;

    explicit CalendarDayView(QWidget *parent = nullptr);

    // The icon of an item kind (ContentType); empty icons draw nothing.
    std::function<QIcon(int contentType)> iconOf;
    // Whether a day is a work day (drawn on the work colour).
    std::function<bool(QDate day)> isWorkDay;

    // iconOf is asked once per item kind and day shown.
    void setDay(QDate day, QVector<CalendarEvent> events);
    QDate day() const { return m_day; }
    const QVector<CalendarEvent> &events() const { return m_events; }
    const CalendarDayLayout &layout() const { return *m_layout; }
    // The selected event's index, or -1.
    int selectedEvent() const { return m_selected; }
    void setSelectedEvent(int index);
    int lineHeight() const;
    // Lists every event of a slot instead of counting the ones past the first few (a click on "+N").
    void expandSlot(int slot);

    // Draws the part of the day in rect (the whole day by default) on a painter.
    void paintDay(QPainter &painter, const QRect &rect) const;

    QSize sizeHint() const override;

signals:
    void eventContextMenuRequested(int eventIndex, const QPoint &globalPos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool event(QEvent *event) override;

private:
    void relayout();

    QDate m_day;
    QVector<CalendarEvent> m_events;
    std::optional<CalendarDayLayout> m_layout;
    int m_selected = -1;
    QSet<int> m_expandedSlots; // of the day shown
    mutable QHash<int, QPixmap> m_iconPixmaps; // per item kind, at the size drawn
};
