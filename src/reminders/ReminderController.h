#pragma once
#include "reminders/ReminderScheduler.h"

#include <QObject>

#include <memory>

class IDesktopNotifications;
class ISleepWatcher;
class ReminderWindow;
struct SharedState;

// Runs the reminders for the whole run: the scheduler over the item table, the reminder window it shows
// when reminders fall due (with a desktop notice, when a notification service runs), and the window's
// outcomes, written to the items (and so saved).
class ReminderController final : public QObject
{
    Q_OBJECT
public:
    // notifications and sleepWatcher may be null.
    ReminderController(SharedState &state, IDesktopNotifications *notifications, ISleepWatcher *sleepWatcher,
                       ReminderClock clock = ReminderClock::system(), QObject *parent = nullptr);
    ~ReminderController() override;

    // After the main window is up: reminders due by now fire.
    void start() { m_scheduler.start(); }
    ReminderScheduler &scheduler() { return m_scheduler; }
    // The reminder window, or null while no reminder was due yet.
    ReminderWindow *window() const { return m_window.get(); }

    void dismiss(const QList<int> &ids);
    void dismissAll();
    void snooze(const QList<int> &ids, int minutes);
    // Makes the item the current one and asks the main window to show it.
    void open(int id);

signals:
    // An item was chosen with Open: the main window shows it in the list and its preview.
    void openRequested(int id);

private:
    void remindersDue(const QList<int> &ids);
    void showDueList();
    ReminderWindow &ensureWindow();
    // Runs an outcome; an error of the file system is shown and the next outcome goes on.
    template <typename F>
    void report(F &&work);

    SharedState &m_state;
    IDesktopNotifications *m_notifications;
    ReminderScheduler m_scheduler;
    std::unique_ptr<ReminderWindow> m_window;
};
