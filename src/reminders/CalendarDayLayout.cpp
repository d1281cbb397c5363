/*
 * Collects the items used on one day as events and lays them out on a scale of 288 five-minute
 * slots. EventsOfDay keeps items whose LastUsed falls in the day's half-open range and sorts them
 * by time. The layout gives each slot a run of those events, stacks up to four lines per slot (all
 * of them when expanded) plus a "+N" line, and records each slot's top and height. Hit tests and
 * topOfTime search these tops.
 */
#include "reminders/CalendarDayLayout.h"

#include "core/DateTime.h"
#include "core/repository/ItemTable.h"

#include <algorithm>
#include <cmath>

QVector<CalendarEvent> EventsOfDay(const ItemTable &table, QDate day)
{
    QVector<CalendarEvent> events;
    // Day counts of this midnight and the next; an item at exactly the next midnight belongs to
    // the next day.
    const double start = DayTime::fromDateTime(day.startOfDay());
    const double end = DayTime::fromDateTime(day.addDays(1).startOfDay());
    for (int row = 0; row < table.storedCount(); ++row) {
        const ItemRecord &item = table.storedRecord(row);
        const QVariant &lastUsed = item.values[fLastUsed];
        // Items never used have no LastUsed and never appear on the calendar.
        if (!lastUsed.isValid())
            continue;
        const double when = lastUsed.toDouble();
        if (when < start || when >= end)
            continue;
        events.append({item.values[fID].toInt(), when, item.values[fCaption].toString(),
                       item.values[fContentType].toInt()});
    }
    // A stable sort keeps the stored order for items of the same time.
    std::stable_sort(events.begin(), events.end(),
                     [](const CalendarEvent &a, const CalendarEvent &b) { return a.lastUsed < b.lastUsed; });
    return events;
}

int CalendarDayLayout::slotOf(double lastUsed)
{
    const double dayFraction = lastUsed - std::floor(lastUsed);
    // The small epsilon absorbs rounding: 08:05 as a day fraction times 1440 may come out as
    // 484.9999999, which would floor to minute 484 and slot 96 instead of minute 485 and slot 97.
    const int minutes = int(std::floor(dayFraction * 24 * 60 + 1e-6));
    return std::clamp(minutes / SlotMinutes, 0, SlotsPerDay - 1);
}

CalendarDayLayout::CalendarDayLayout(const QVector<CalendarEvent> &events, int width, int lineHeight, int rulerWidth,
                                     const QSet<int> &expandedSlots)
{
    m_slots.resize(SlotsPerDay);
    // Events arrive in order of time, so each slot's events are one run.
    int next = 0;
    for (int s = 0; s < SlotsPerDay; ++s) {
        Slot &slot = m_slots[s];
        slot.firstEvent = next;
        while (next < events.size() && slotOf(events[next].lastUsed) <= s)
            ++next;
        slot.eventCount = next - slot.firstEvent;
    }

    // Events take the width right of the ruler less a 2-pixel margin on each side, and never less
    // than zero.
    const int eventWidth = std::max(0, width - rulerWidth - 4);
    int top = 0;
    m_placed.reserve(std::min<qsizetype>(events.size(), SlotsPerDay * MaxShownPerSlot));
    for (int s = 0; s < SlotsPerDay; ++s) {
        Slot &slot = m_slots[s];
        slot.top = top;
        // Hidden events get no PlacedEvent, so they are neither drawn nor found by eventAt.
        const int shown = expandedSlots.contains(s) ? slot.eventCount : std::min(slot.eventCount, MaxShownPerSlot);
        slot.hiddenCount = slot.eventCount - shown;
        for (int i = 0; i < shown; ++i)
            m_placed.append({slot.firstEvent + i, QRect(rulerWidth + 2, top + i * lineHeight + 1, eventWidth, lineHeight - 2)});
        // An empty slot still takes one line, so every five minutes stays visible; 7 events
        // unexpanded with lineHeight 20 give 4 shown, 3 hidden, 5 lines and a height of 100.
        const int lines = std::max(1, shown + (slot.hiddenCount > 0 ? 1 : 0));
        if (slot.hiddenCount > 0)
            slot.moreRect = QRect(rulerWidth + 2, top + shown * lineHeight + 1, eventWidth, lineHeight - 2);
        slot.height = lines * lineHeight;
        top += slot.height;
    }
    m_height = top;
}

int CalendarDayLayout::eventAt(const QPoint &point) const
{
    // Slots are in order of their tops: find the slot, then its lines.
    const auto slot = std::upper_bound(m_slots.begin(), m_slots.end(), point.y(),
                                       [](int y, const Slot &s) { return y < s.top; });
    // A point above the first slot's top lies in no slot.
    if (slot == m_slots.begin())
        return -1;
    const Slot &s = *(slot - 1);
    for (const PlacedEvent &p : m_placed)
        if (p.event >= s.firstEvent && p.event < s.firstEvent + s.eventCount && p.rect.contains(point))
            return p.event;
    return -1;
}

int CalendarDayLayout::countLineAt(const QPoint &point) const
{
    const auto slot = std::upper_bound(m_slots.begin(), m_slots.end(), point.y(),
                                       [](int y, const Slot &s) { return y < s.top; });
    if (slot == m_slots.begin())
        return -1;
    const Slot &s = *(slot - 1);
    // The answer is the slot's index, which can be passed to expandSlot.
    return s.hiddenCount > 0 && s.moreRect.contains(point) ? int(slot - 1 - m_slots.begin()) : -1;
}

int CalendarDayLayout::topOfTime(int minutesOfDay) const
{
    // Out-of-range times are clamped: 1440 minutes gives the last slot, 287.
    return m_slots[std::clamp(minutesOfDay / SlotMinutes, 0, SlotsPerDay - 1)].top;
}
