// Reminders follow every change of the item table, so finding the next due reminder after a change must
// stay far under 5 ms with 100,000 items of which 10,000 carry reminders. The calendar draws a whole day
// at once: a day of 5,000 items must draw under 100 ms.
#include "core/DateTime.h"
#include "core/SharedState.h"
#include "reminders/CalendarDayLayout.h"
#include "reminders/CalendarDayView.h"
#include "reminders/ReminderScheduler.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

namespace {
constexpr int kItems = 100000;
constexpr int kReminderEvery = 10; // 10,000 reminders
const QDateTime kNow(QDate(2026, 12, 13), QTime(12, 0));

void fillItems(ItemTable &t, int count, double firstDay, double days, int reminderEvery)
{
    QRandomGenerator random(11);
    const double now = DayTime::fromDateTime(kNow);
    for (int i = 0; i < count; ++i) {
        ItemRecord newItem;
        newItem.values[fCaption] = QStringLiteral("item %1 with a caption of some length").arg(i);
        newItem.values[fTheContent] = QStringLiteral("item %1").arg(i);
        newItem.values[fLastUsed] = firstDay + random.bounded(1.0) * days;
        newItem.values[fContentType] = i % 7;
        newItem.values[fWithReminder] = reminderEvery > 0 && i % reminderEvery == 0 ? 4 : 0;
        newItem.values[fReminderDate] = now + 1 + random.bounded(1000.0);
        t.appendItem(std::move(newItem));
    }
}

struct SchedulerFixture
{
    SharedState state;
    ReminderScheduler scheduler{state.items, ReminderClock{[] { return kNow; }, [] { return qint64(0); }}};
    SchedulerFixture()
    {
        fillItems(state.items, kItems, 46000, 400, kReminderEvery);
        scheduler.start();
    }
};

SchedulerFixture &schedulerFixture()
{
    static SchedulerFixture f;
    return f;
}

// One item's reminder moves (a snooze): the scheduler updates its order and re-arms. Every item with a
// reminder is taken in turn, so the count of reminders stays 10,000.
void BM_NextDueAfterOneChange(benchmark::State &s)
{
    SchedulerFixture &f = schedulerFixture();
    ItemTable &t = f.state.items;
    int reminder = 0;
    double shift = 0;
    for (auto _ : s) {
        t.updateItem(t.storedRecord(reminder * kReminderEvery).values[fID].toInt(),
                     {{fReminderDate, DayTime::fromDateTime(kNow) + 0.5 + shift}});
        benchmark::DoNotOptimize(f.scheduler.nextDue());
        reminder = (reminder + 7919) % (kItems / kReminderEvery);
        shift += 0.0001;
    }
    s.counters["pending"] = f.scheduler.pendingCount();
}
BENCHMARK(BM_NextDueAfterOneChange)->Unit(benchmark::kMicrosecond);

// The whole table replaced (a load, a working-folder switch): every item read again.
void BM_NextDueAfterTableReload(benchmark::State &s)
{
    SchedulerFixture &f = schedulerFixture();
    for (auto _ : s) {
        f.scheduler.rebuild();
        benchmark::DoNotOptimize(f.scheduler.nextDue());
    }
    s.counters["pending"] = f.scheduler.pendingCount();
}
BENCHMARK(BM_NextDueAfterTableReload)->Unit(benchmark::kMillisecond);

// A day with 5,000 items among 100,000 items.
SharedState &dayState()
{
    static SharedState state;
    static const bool filled = [] {
        const double day = DayTime::fromDateTime(kNow.date().startOfDay());
        fillItems(state.items, 5000, day, 0.999, 0);
        fillItems(state.items, kItems - 5000, day - 400, 399, 0);
        return true;
    }();
    (void)filled;
    return state;
}

void prepareView(CalendarDayView &view)
{
    static const QIcon kindIcon = [] {
        QImage icon(16, 16, QImage::Format_ARGB32_Premultiplied);
        icon.fill(Qt::darkCyan);
        return QIcon(QPixmap::fromImage(icon));
    }();
    view.iconOf = [](int) { return kindIcon; };
    view.resize(800, 600);
}

// Opening the day: collect its events from the table, lay them out, draw what a 800 x 600 view shows.
void BM_ShowDayWith5000Events(benchmark::State &s)
{
    SharedState &state = dayState();
    CalendarDayView view;
    prepareView(view);
    QImage canvas(800, 600, QImage::Format_ARGB32_Premultiplied);
    int events = 0;
    for (auto _ : s) {
        QVector<CalendarEvent> day = EventsOfDay(state.items, kNow.date());
        events = int(day.size());
        view.setDay(kNow.date(), std::move(day));
        QPainter painter(&canvas);
        const QRect visible(0, view.layout().topOfTime(12 * 60), 800, 600);
        painter.translate(0, -visible.top());
        view.paintDay(painter, visible);
        painter.end();
        benchmark::DoNotOptimize(canvas.bits());
    }
    s.counters["events"] = events;
}
BENCHMARK(BM_ShowDayWith5000Events)->Unit(benchmark::kMillisecond);

// Laying out and drawing the whole day, top to bottom, in view-sized bands (as scrolling through it does):
// every event and count line of the day is drawn once.
void BM_DrawWholeDayWith5000Events(benchmark::State &s)
{
    SharedState &state = dayState();
    CalendarDayView view;
    prepareView(view);
    const QVector<CalendarEvent> events = EventsOfDay(state.items, kNow.date());
    QImage canvas(800, 600, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : s) {
        view.setDay(kNow.date(), events); // laid out afresh, nothing kept from the last round
        for (int top = 0; top < view.height(); top += canvas.height()) {
            QPainter painter(&canvas);
            painter.translate(0, -top);
            view.paintDay(painter, QRect(0, top, 800, canvas.height()));
        }
        benchmark::DoNotOptimize(canvas.bits());
    }
    s.counters["events"] = int(view.events().size());
    s.counters["height"] = view.height();
}
BENCHMARK(BM_DrawWholeDayWith5000Events)->Unit(benchmark::kMillisecond);
}
