#pragma once
#include <QDate>
#include <QRect>
#include <QSet>
#include <QString>
#include <QVector>

class ItemTable;

// One item as an event of the calendar: it has no length and sits at the item's LastUsed.
struct CalendarEvent
{
    int id = -1;
    double lastUsed = 0; // day count
    QString caption;
    int contentType = 0;
};

// The items last used on a day, in order of time (then stored order).
QVector<CalendarEvent> EventsOfDay(const ItemTable &table, QDate day);

// Where the day view draws a day: a time scale of 5-minute slots down the left edge, each slot as tall as
// its events need. Events of one slot are stacked one per line, up to MaxShownPerSlot; the rest of them is
// counted in a last "+N" line, so that many items of one minute stay readable. An expanded slot lists all
// of its events.
class CalendarDayLayout
{
public:
    static constexpr int SlotMinutes = 5;
    static constexpr int SlotsPerDay = 24 * 60 / SlotMinutes;
    static constexpr int MaxShownPerSlot = 4;

    struct Slot
    {
        int top = 0;
        int height = 0;
        int firstEvent = 0; // index into the events
        int eventCount = 0;
        int hiddenCount = 0; // counted, not drawn
        QRect moreRect;      // the "+N" line, when hiddenCount > 0
    };
    struct PlacedEvent
    {
        int event; // index into the events
        QRect rect;
    };

    // events: one day's, in order of time. width: the view's; lineHeight: one event's line;
    // rulerWidth: the time scale's column.
    CalendarDayLayout(const QVector<CalendarEvent> &events, int width, int lineHeight, int rulerWidth,
                      const QSet<int> &expandedSlots = {});

    static int slotOf(double lastUsed);
    int height() const { return m_height; }
    const QVector<Slot> &timeSlots() const { return m_slots; }
    const QVector<PlacedEvent> &placed() const { return m_placed; }
    // The event drawn at a point, as an index into the events; -1 when none.
    int eventAt(const QPoint &point) const;
    // The slot whose "+N" line lies at a point; -1 when none.
    int countLineAt(const QPoint &point) const;
    // The top of the slot holding a time of day.
    int topOfTime(int minutesOfDay) const;

private:
    QVector<Slot> m_slots;
    QVector<PlacedEvent> m_placed;
    int m_height = 0;
};
