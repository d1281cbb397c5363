#pragma once
#include "reminders/ReminderClock.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QTimer>

#include <optional>
#include <set>
#include <unordered_map>
#include <utility>

class ItemTable;
struct ItemRecord;

// Decides when item reminders fall due. It follows the item table's signals and keeps the items whose
// reminder is on in order of their moment, so a change costs a lookup and not a pass over the table; one
// timer waits for the earliest moment. Reminders fire once: a fired item stays in the due list until its
// reminder goes off or moves (dismiss, snooze, an edit), and a moved one fires again at its new moment.
//
// Timers do not count the time the machine sleeps, and the wall clock may be set: the scheduler compares
// the wall clock with the monotonic one every JumpCheckMs and looks again when they part; machineResumed()
// (the session's wake-up notice) does so at once. Nothing fires before start().
class ReminderScheduler final : public QObject
{
    Q_OBJECT
public:
    static constexpr int JumpCheckMs = 30'000;
    static constexpr int JumpToleranceMs = 2'000;
    // The due timer never waits longer than this, so a long wait cannot overflow or drift far.
    static constexpr int MaxWaitMs = 3'600'000;

    ReminderScheduler(const ItemTable &table, ReminderClock clock, QObject *parent = nullptr);

    // Begins firing (once the main window is up): reminders due by now fire at once.
    void start();
    bool started() const { return m_started; }

    // Fires every pending reminder whose moment has come, then waits for the next one.
    void checkDue();
    // The machine woke up from suspend.
    void machineResumed() { checkDue(); }
    // Compares the two clocks since the last comparison; looks for due reminders when they parted.
    // Returns whether they did. The jump timer calls it.
    bool checkClockJump();
    // Reads every item again (after the table was replaced). Due items whose reminder did not change
    // stay due without firing again.
    void rebuild();

    // The items whose reminder fell due and is still on, by ID, in firing order.
    const QList<int> &dueIds() const { return m_due; }
    // The moment (day count) of the earliest reminder that has not fired yet.
    std::optional<double> nextDue() const;
    int pendingCount() const { return int(m_pending.size()); }
    // How long the due timer waits now; -1 while it is not running.
    int msUntilNextCheck() const { return m_dueTimer.isActive() ? m_dueTimer.interval() : -1; }

signals:
    // Reminders that have just fallen due, in order of their moments (then IDs).
    void remindersDue(const QList<int> &ids);
    // The due list changed: an item fell due, or a due item's reminder went off or moved.
    void dueListChanged();

private:
    void recordChanged(int storedRow);
    void recordRemoved(int storedRow);
    // Puts an item into the pending set when its reminder is on; a due item with an unchanged moment
    // stays due. Returns whether the due list changed.
    bool track(const ItemRecord &item);
    // Forgets an item; returns whether it was due.
    bool untrack(int id);
    void arm();
    double nowDays() const;

    const ItemTable &m_table;
    ReminderClock m_clock;
    bool m_started = false;
    std::set<std::pair<double, int>> m_pending; // (moment, ID), earliest first
    std::unordered_map<int, double> m_pendingById;
    QList<int> m_due;
    QHash<int, double> m_dueMoment;
    QTimer m_dueTimer;
    QTimer m_jumpTimer;
    double m_lastWallDays = 0;
    qint64 m_lastMonotonicMs = 0;
};
