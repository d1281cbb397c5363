/*
 * Keeps every item whose reminder is on in a set ordered by (day count, ID), with a by-ID index
 * beside it, so each insert, update or remove signal from the table costs a lookup and not a pass.
 * A single-shot timer waits for the earliest pending moment, at most MaxWaitMs ahead. When it
 * ends, checkDue moves every moment at or before now into the due list and arms the timer again. A
 * second, repeating timer compares the progress of the wall clock and the monotonic clock and runs
 * checkDue when they differ by more than JumpToleranceMs. Before start() the sets are still kept
 * current, but no timer runs and nothing fires.
 */
#include "reminders/ReminderScheduler.h"

#include "core/DateTime.h"
#include "core/repository/ItemTable.h"
#include "reminders/ReminderRules.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>

namespace {
// Converts the day counts (fractions of a day) into timer milliseconds: a moment half a day ahead
// is 43,200,000 ms away.
constexpr double MsPerDay = 86'400'000.0;
}

ReminderClock ReminderClock::system()
{
    // The first lambda reads the wall clock. The second gives milliseconds since its own first
    // call; the static timer is started once and shared by every clock that system() returns.
    return {[] { return QDateTime::currentDateTime(); },
            [] {
                // CLOCK_MONOTONIC: it stands still while the machine sleeps, like the timers.
                static QElapsedTimer clock = [] {
                    QElapsedTimer t;
                    t.start();
                    return t;
                }();
                return clock.elapsed();
            }};
}

ReminderScheduler::ReminderScheduler(const ItemTable &table, ReminderClock clock, QObject *parent)
    : QObject(parent), m_table(table), m_clock(std::move(clock))
{
    // Single-shot, because arm() starts it again after each check with a new wait.
    m_dueTimer.setSingleShot(true);
    // A coarse timer may be late by 5 % of its wait: minutes for a reminder an hour ahead.
    m_dueTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_dueTimer, &QTimer::timeout, this, &ReminderScheduler::checkDue);
    m_jumpTimer.setInterval(JumpCheckMs);
    connect(&m_jumpTimer, &QTimer::timeout, this, &ReminderScheduler::checkClockJump);

    connect(&table, &ItemTable::tableReset, this, &ReminderScheduler::rebuild);
    connect(&table, &ItemTable::recordInserted, this, &ReminderScheduler::recordChanged);
    connect(&table, &ItemTable::recordUpdated, this, &ReminderScheduler::recordChanged);
    // Connected to the about-to-be-removed signal so that the row can still be read for its ID.
    connect(&table, &ItemTable::recordAboutToBeRemoved, this, &ReminderScheduler::recordRemoved);
    // arm() returns at once here because m_started is still false, so only the sets are filled.
    rebuild();
}

double ReminderScheduler::nowDays() const
{
    return DayTime::fromDateTime(m_clock.now());
}

void ReminderScheduler::start()
{
    if (m_started)
        return;
    m_started = true;
    // The baselines for the first clock comparison, so that it measures from the start and not
    // from zero.
    m_lastWallDays = nowDays();
    m_lastMonotonicMs = m_clock.monotonicMs();
    m_jumpTimer.start();
    // Reminders whose moment has already passed fire now.
    checkDue();
}

std::optional<double> ReminderScheduler::nextDue() const
{
    if (m_pending.empty())
        return std::nullopt;
    // Pairs sort by moment first, so begin() is the earliest; equal moments fall back to the lower
    // ID.
    return m_pending.begin()->first;
}

bool ReminderScheduler::track(const ItemRecord &item)
{
    const int id = item.values[fID].toInt();
    const std::optional<double> moment = ReminderDays(item);
    // Zero is only a placeholder; it is compared only when moment holds a value.
    const double days = moment.value_or(0);
    const auto due = m_dueMoment.constFind(id);
    if (due != m_dueMoment.constEnd()) {
        if (moment && *due == days)
            return false; // fired already, and still the same reminder
        m_dueMoment.remove(id);
        m_due.removeOne(id);
        if (moment)
            track(item);
        return true;
    }
    const auto pending = m_pendingById.find(id);
    if (pending != m_pendingById.end()) {
        if (moment && pending->second == days)
            return false;
        // For example, a pending reminder moved from 45000.5 to 45000.75 loses the pair (45000.5,
        // id) here and gains (45000.75, id) below; a reminder switched off is only removed.
        m_pending.erase({pending->second, id});
        m_pendingById.erase(pending);
    }
    if (moment) {
        m_pending.insert({days, id});
        m_pendingById.emplace(id, days);
    }
    return false;
}

bool ReminderScheduler::untrack(int id)
{
    const auto pending = m_pendingById.find(id);
    if (pending != m_pendingById.end()) {
        m_pending.erase({pending->second, id});
        m_pendingById.erase(pending);
    }
    // The code keeps each ID in at most one of the pending set and the due list, so only leaving
    // the due list counts as a change.
    if (!m_dueMoment.remove(id))
        return false;
    m_due.removeOne(id);
    return true;
}

void ReminderScheduler::recordChanged(int storedRow)
{
    const bool dueChanged = track(m_table.storedRecord(storedRow));
    // The change may have moved the earliest moment, so the timer is armed again.
    arm();
    if (dueChanged)
        emit dueListChanged();
}

void ReminderScheduler::recordRemoved(int storedRow)
{
    const bool dueChanged = untrack(m_table.storedRecord(storedRow).values[fID].toInt());
    arm();
    if (dueChanged)
        emit dueListChanged();
}

void ReminderScheduler::rebuild()
{
    // Copies of the old due state. A due item that is still on with the same moment stays due
    // without firing again. For example, with due [7, 3], if 3 has moved, 3 goes back to pending,
    // the due list becomes [7] and dueListChanged is emitted.
    const QHash<int, double> dueBefore = m_dueMoment;
    const QList<int> dueOrder = m_due;
    m_pending.clear();
    m_pendingById.clear();
    m_due.clear();
    m_dueMoment.clear();
    m_pendingById.reserve(size_t(m_table.storedCount() / 8 + 16));
    QHash<int, double> stillDue;
    for (int row = 0; row < m_table.storedCount(); ++row) {
        const ItemRecord &item = m_table.storedRecord(row);
        const std::optional<double> moment = ReminderDays(item);
        if (!moment)
            continue;
        const int id = item.values[fID].toInt();
        const double days = *moment;
        const auto before = dueBefore.constFind(id);
        if (before != dueBefore.constEnd() && *before == days) {
            stillDue.insert(id, days);
            continue;
        }
        m_pending.insert({days, id});
        m_pendingById.emplace(id, days);
    }
    // Walking the old order keeps the firing order of the items that are still due.
    for (int id : dueOrder)
        if (stillDue.contains(id)) {
            m_due.append(id);
            m_dueMoment.insert(id, stillDue.value(id));
        }
    arm();
    if (m_due != dueOrder)
        emit dueListChanged();
}

void ReminderScheduler::checkDue()
{
    if (!m_started)
        return;
    const double now = nowDays();
    QList<int> fired;
    // For example, with pending (45000.2, 9), (45000.2, 12), (45000.9, 4) and now at 45000.5,
    // items 9 and 12 fire in that order, and the timer is armed for 45000.9.
    while (!m_pending.empty() && m_pending.begin()->first <= now) {
        const auto [days, id] = *m_pending.begin();
        m_pending.erase(m_pending.begin());
        m_pendingById.erase(id);
        m_due.append(id);
        m_dueMoment.insert(id, days);
        fired.append(id);
    }
    arm();
    if (fired.isEmpty())
        return;
    emit remindersDue(fired);
    // remindersDue carries only the reminders that just fell due; dueListChanged reports that the
    // whole list changed.
    emit dueListChanged();
}

bool ReminderScheduler::checkClockJump()
{
    const double wall = nowDays();
    const qint64 monotonic = m_clock.monotonicMs();
    // With the 30 s timer, both clocks normally advance by about 30,000 ms. If the wall clock is
    // set one hour forward, wallMs is 3,630,000 against 30,000, so the difference exceeds 2,000
    // and checkDue runs.
    const double wallMs = (wall - m_lastWallDays) * MsPerDay;
    const double monotonicMs = double(monotonic - m_lastMonotonicMs);
    // The baselines move on every call, so each comparison covers only the last interval.
    m_lastWallDays = wall;
    m_lastMonotonicMs = monotonic;
    if (std::abs(wallMs - monotonicMs) <= JumpToleranceMs)
        return false;
    checkDue();
    return true;
}

void ReminderScheduler::arm()
{
    if (!m_started)
        return;
    if (m_pending.empty()) {
        m_dueTimer.stop();
        return;
    }
    // Rounded up: a timer that ends a little early would only find nothing due and wait again.
    const double waitMs = std::ceil((m_pending.begin()->first - nowDays()) * MsPerDay);
    // A moment already past gives a negative wait, which becomes 0. The upper bound also keeps the
    // value within an int.
    const int wait = int(std::clamp(waitMs, 0.0, double(MaxWaitMs)));
    m_dueTimer.start(wait);
}
