/*
 * Connects the reminder scheduler to a ReminderWindow built on first need and to desktop notices.
 * Scheduler signals reach remindersDue and showDueList, which rebuild the window's entries from
 * the scheduler's due IDs. The window's dismiss, snooze and open requests come back here. They are
 * written to the items through ReminderActions, each wrapped by report so that a save error is
 * shown rather than thrown.
 */
#include "reminders/ReminderController.h"

#include "core/Errors.h"
#include "core/SharedState.h"
#include "core/settings/Translation.h"
#include "platform/DesktopNotifications.h"
#include "platform/SleepWatcher.h"
#include "reminders/ReminderActions.h"
#include "reminders/ReminderRules.h"
#include "reminders/ReminderWindow.h"

#include <QPixmap>

ReminderController::ReminderController(SharedState &state, IDesktopNotifications *notifications,
                                       ISleepWatcher *sleepWatcher, ReminderClock clock, QObject *parent)
    : QObject(parent), m_state(state), m_notifications(notifications), m_scheduler(state.items, std::move(clock))
{
    connect(&m_scheduler, &ReminderScheduler::remindersDue, this, &ReminderController::remindersDue);
    connect(&m_scheduler, &ReminderScheduler::dueListChanged, this, &ReminderController::showDueList);
    // With no watcher, the scheduler never hears of a resume.
    if (sleepWatcher)
        connect(sleepWatcher, &ISleepWatcher::resumed, &m_scheduler, &ReminderScheduler::machineResumed);
}

ReminderController::~ReminderController() = default;

ReminderWindow &ReminderController::ensureWindow()
{
    // Built and connected once; later calls return the same window.
    if (!m_window) {
        m_window = std::make_unique<ReminderWindow>(m_state);
        connect(m_window.get(), &ReminderWindow::dismissRequested, this, &ReminderController::dismiss);
        connect(m_window.get(), &ReminderWindow::dismissAllRequested, this, &ReminderController::dismissAll);
        connect(m_window.get(), &ReminderWindow::snoozeRequested, this, &ReminderController::snooze);
        connect(m_window.get(), &ReminderWindow::openRequested, this, &ReminderController::open);
    }
    return *m_window;
}

void ReminderController::remindersDue(const QList<int> &ids)
{
    // The entries are filled before the window shows.
    showDueList();
    ensureWindow().showWithoutFocus();
    // The reminder window shows either way; the desktop notice is extra.
    if (!m_notifications || !m_notifications->available())
        return;
    QStringList lines;
    for (int id : ids) {
        const int row = m_state.items.storedRowOfId(id);
        // IDs whose item is gone are left out of the notice.
        if (row >= 0)
            lines << m_state.items.storedRecord(row).values[fCaption].toString() + QStringLiteral(" - ")
                         + ReminderDueText(m_state);
    }
    m_notifications->show(Translate(m_state, QStringLiteral("Reminder")), lines.join(QLatin1Char('\n')));
}

void ReminderController::showDueList()
{
    // With nothing due and no window yet, no window is created.
    if (!m_window && m_scheduler.dueIds().isEmpty())
        return;
    QList<ReminderWindow::Entry> entries;
    const ItemIconList &icons = m_state.itemIcons;
    for (int id : m_scheduler.dueIds()) {
        const int row = m_state.items.storedRowOfId(id);
        if (row < 0)
            continue;
        const ItemRecord &item = m_state.items.storedRecord(row);
        const int kind = item.values[fContentType].toInt();
        entries.append({id, icons.icon(kind), item.values[fCaption].toString()});
    }
    ensureWindow().setEntries(entries);
    // A list with no live items hides the window rather than leaving it empty.
    if (entries.isEmpty())
        m_window->hide();
}

template <typename F>
void ReminderController::report(F &&work)
{
    try {
        work();
    } catch (const IoError &e) {
        // The error is shown and swallowed, so the caller's loop goes on to the next ID.
        m_state.prompts->showMessage(e.message());
    }
}

void ReminderController::dismiss(const QList<int> &ids)
{
    for (int id : ids)
        report([&] { DismissReminder(m_state, id); });
}

void ReminderController::dismissAll()
{
    // Dismisses every ID the scheduler holds due, not just a selection.
    dismiss(m_scheduler.dueIds());
}

void ReminderController::snooze(const QList<int> &ids, int minutes)
{
    for (int id : ids)
        report([&] { SnoozeReminder(m_state, id, minutes); });
}

void ReminderController::open(int id)
{
    ItemTable &table = m_state.items;
    // An item deleted in the meantime is ignored: no signal and no raise.
    if (!table.contains(id))
        return;
    // The signal goes out first; then the main window is raised and asked to show the item.
    emit openRequested(id);
    m_state.prompts->bringToFront();
    table.requestShowItem(id);
}
