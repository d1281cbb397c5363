#pragma once
#include "WindowLifecycle.h"
#include "core/SharedState.h"
#include "platform/PlatformServices.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class BugReports;
class ClipboardWatcher;
class DialogPrompts;
class MainWindow;
class ProgramUpdates;
class QuickAccessMenu;
class ReminderController;
class ShellWatcher;
class SideBar;
struct SettingsDialogServices;
class SingleInstance;
class TerminationNotifier;

// The program for the length of its run, apart from any window: owns the shared state, the platform
// services, the prompts, the clipboard watcher and the single-instance guard, runs the start-up and
// shutdown steps and creates the main window, which forwards the person's actions here.
class Application final : public QObject
{
    Q_OBJECT
public:
    // executablePath: the running program's file; its folder is the program folder. services: the
    // desktop's (CreatePlatformServices()) or fakes.
    Application(const QString &executablePath, PlatformServices services, QObject *parent = nullptr);
    ~Application() override;

    enum class StartResult { Running, AlreadyRunning, FolderInUse, DataFolderUnusable };
    // The start-up steps; the main window exists afterwards (not shown yet). AlreadyRunning: another
    // instance of the same working folder holds it and was asked to come to the front; this one has
    // written nothing and must end without showing itself. FolderInUse: another process (not a running
    // Hoardly, e.g. an import by hoardlyctl) holds the folder; the person was told, and this one must
    // end with an error. DataFolderUnusable: the data folder is a link or a file, or there is no home
    // folder for it; the person was told.
    StartResult start();
    // A termination request (SIGTERM) arrived; after start() the program then shuts down at once.
    bool terminationRequested() const { return m_terminationRequested; }

    SharedState &shared() { return m_state; }
    MainWindow *mainWindow() const { return m_window.get(); }
    IPrompts &prompts();
    BugReports &bugReports() { return *m_bugReports; }

    // --- what the main window forwards
    // The "Active" switch: capture on or off, kept in "HoardlyActive".
    void setCaptureActive(bool active);
    bool captureActive() const { return m_captureActive; }
    // The list panel's height above the splitter, kept in "Main Splitter".
    void storeSplitterHeight(int height);
    // Copy back of the item with that ID.
    void copyToClipboard(int id);
    // Files and folders dropped on the main window are stored like copied ones.
    void storeDroppedPaths(const QStringList &paths);
    // Once, after the main window was first shown.
    void firstActivation();
    // What a close request leads to (it may ask "Are you sure you want to exit?").
    WindowLifecycle::CloseAction closeRequested(WindowLifecycle::CloseSource source);
    // The main window has closed for good: the shutdown steps, then shutDown().
    void shutdown();

    // --- quick access
    // Grabs the "HotKey" setting's combination again (after the settings changed); false when refused.
    bool RegisterHotKey();
    // "Show sidebar": keeps the choice in "ShowSidebar" and creates or destroys the sidebar.
    void showSidebar(bool shown);
    // The sidebar window, or null.
    SideBar *sidebar() const { return m_sidebar.get(); }
    // Opens files and addresses for the item commands; may be null.
    IDesktopLauncher *launcher() const { return m_services.launcher.get(); }
    IHttpClient *http() const { return m_services.http.get(); }
    // The notification area's "Update" and "Site" (null before the start).
    ProgramUpdates *updates() const { return m_updates.get(); }

    // --- reminders
    // The Reminder cell's toggle and "Set/Cancel A Reminder" for the item with that ID: cancels a set
    // reminder, else asks for the moment in the reminder dialog.
    void toggleReminder(int id);
    ReminderController *reminders() const { return m_reminders.get(); }

    // --- the settings dialog
    SettingsDialogServices settingsDialogServices() const;
    // The settings dialog, modal over the main window, on a page (SettingsTab); afterwards the program and
    // its window follow the settings.
    void openSettings(int tab);
    // After the dialog closed (OK or not): a changed working folder is loaded, a changed hot key registered
    // (a refusal is reported), the sidebar made anew, and settingsApplied() emitted.
    void settingsDialogClosed(bool accepted, bool changedWorkingFolder, bool changeHotKey);

    // --- files saved in the shell
    // Stops the shell watcher and starts it again when "ShellAsSource" is on, with the selected extensions
    // as they are now: for the settings dialog after OK.
    void restartShellWatcher();
    ShellWatcher *shellWatcher() const { return m_shellWatcher.get(); }

signals:
    // Everything has shut down: the program may end.
    void shutDown();
    // The settings dialog has closed and its settings are in the store: whatever follows "ShellAsSource"
    // (the shell watcher) stops and starts again as it says.
    void settingsApplied();

private:
    // Moves the single-instance lock to the working folder the settings now name; false (and the user told,
    // the choice undone) when another program holds that folder.
    bool holdFolderToSwitchTo();

    // Runs one step (of the start-up, the shutdown or an action); an error of the file system is shown to
    // the person and the caller goes on with the next step.
    void runAndReport(const std::function<void()> &step);
    StartResult acquireInstance();
    // The termination request: open dialogs close as Cancel, then the main window closes as at the end of
    // the session, once every dialog's loop has returned.
    void terminate();
    void closeForTermination();
    // Said at exit without waiting for the person when the program is being terminated.
    void tellAtExit(const QString &text);
    void createWindow();
    // "Comments and questions": a mail to the support address, or the address to copy.
    void writeToSupport();
    void joinClipboard();
    void selectionFollowsCapture();
    void saveSettings();
    void sessionEnding();
    void startQuickAccess();
    void startShellWatcher();
    void recreateSidebar();

    SharedState m_state;
    QString m_executablePath;
    PlatformServices m_services;
    std::unique_ptr<DialogPrompts> m_prompts;
    std::unique_ptr<BugReports> m_bugReports;
    WindowLifecycle m_lifecycle{m_state};
    std::unique_ptr<SingleInstance> m_instance;
    std::unique_ptr<ClipboardWatcher> m_watcher;
    std::unique_ptr<ShellWatcher> m_shellWatcher;
    // The hot key's menu uses the services' key sender and window in front, so it goes before them.
    std::unique_ptr<QuickAccessMenu> m_quickAccessMenu;
    std::unique_ptr<SideBar> m_sidebar;
    std::unique_ptr<ReminderController> m_reminders;
    TerminationNotifier *m_termination = nullptr;
    std::unique_ptr<MainWindow> m_window;
    // The version check and self-update; made once the folders are known.
    std::unique_ptr<ProgramUpdates> m_updates;
    bool m_started = false;
    bool m_startFinished = false;
    bool m_terminationRequested = false;
    bool m_captureActive = true;
    bool m_shutDown = false;
};
