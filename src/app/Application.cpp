#include "Application.h"

#include "BugReports.h"
#include "DialogPrompts.h"
#include "FileDrops.h"
#include "MainWindow.h"
#include "ProgramUpdates.h"
#include "SingleInstance.h"
#include "StartupSteps.h"
#include "WindowPosition.h"
#include "capture/ClipboardWatcher.h"
#include "capture/FileItems.h"
#include "capture/ImageItems.h"
#include "capture/ShellWatcher.h"
#include "core/Errors.h"
#include "core/files/DataFolder.h"
#include "core/files/FileHelpers.h"
#include "core/repository/Limits.h"
#include "core/repository/Repository.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/Translation.h"
#include "core/settings/WorkingFolderSwitch.h"
#include "datafolders/FolderList.h"
#include "items/CopyBack.h"
#include "platform/TerminationNotifier.h"
#include "quickaccess/QuickAccessMenu.h"
#include "quickaccess/RegisterHotKey.h"
#include "quickaccess/SideBar.h"
#include "reminders/ReminderActions.h"
#include "reminders/ReminderController.h"
#include "reminders/ReminderDialog.h"
#include "settings/LoadSettingsAndItems.h"
#include "settings/SettingsDialog.h"
#include "quickaccess/HotKeySetting.h"
#include "errors/SupportAddress.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QThread>
#include <QTimer>
#include <QtDebug>

Application::Application(const QString &executablePath, PlatformServices services, QObject *parent)
    : QObject(parent), m_executablePath(executablePath), m_services(std::move(services)),
      m_prompts(std::make_unique<DialogPrompts>(m_state)),
      m_bugReports(std::make_unique<BugReports>(m_state, *m_prompts))
{
    m_state.prompts = m_prompts.get();
    m_state.clipboard = m_services.clipboard.get();
    m_state.sourceInfo = m_services.sourceInfo.get();
    m_state.secrets.setService(m_services.secrets.get());

    // The end of the session closes the window without the exit question.
    m_termination = new TerminationNotifier(this);
    connect(m_termination, &TerminationNotifier::terminationRequested, this, &Application::terminate);
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, &Application::sessionEnding);
}

// The window, the watcher and the guard go before the prompts, the services and the shared state they use
// (the members' order).
Application::~Application() = default;

IPrompts &Application::prompts()
{
    return *m_prompts;
}

void Application::runAndReport(const std::function<void()> &step)
{
    try {
        step();
    } catch (const IoError &e) {
        m_prompts->showMessage(e.message());
    }
}

// The window emits what the person does; the application acts on it.
void Application::createWindow()
{
    m_window = std::make_unique<MainWindow>(m_state, m_services.launcher.get(), m_services.http.get(),
                                            m_services.windowStack.get());
    m_prompts->setMainWindow(m_window.get());
    MainWindow *window = m_window.get();
    window->setCloseDecision([this](WindowLifecycle::CloseSource source) { return closeRequested(source); });
    connect(window, &MainWindow::captureActiveToggled, this, &Application::setCaptureActive);
    connect(window, &MainWindow::listHeightChanged, this, &Application::storeSplitterHeight);
    connect(window, &MainWindow::copyRequested, this, &Application::copyToClipboard);
    connect(window, &MainWindow::reminderToggleRequested, this, &Application::toggleReminder);
    connect(window, &MainWindow::pathsDropped, this, &Application::storeDroppedPaths);
    connect(window, &MainWindow::settingsRequested, this, &Application::openSettings);
    connect(window, &MainWindow::sidebarToggled, this, &Application::showSidebar);
    connect(window, &MainWindow::commentsRequested, this, &Application::writeToSupport);
    connect(window, &MainWindow::updateRequested, this, [this] {
        if (m_updates)
            m_updates->updateChosen();
    });
    connect(window, &MainWindow::siteRequested, this, [this] {
        if (m_updates)
            m_updates->openSite();
    });
    connect(window, &MainWindow::firstShown, this, &Application::firstActivation);
    connect(window, &MainWindow::closed, this, &Application::shutdown);
}

Application::StartResult Application::start()
{
    createWindow();

    m_state.fCurrentDay = quint16(m_state.now().date().day());
    m_state.fCloseForUpdate = false;
    const QString programFolder = QFileInfo(m_executablePath).absolutePath();
    const DataFolderChoice data = ChooseDataFolder(programFolder);
    m_state.folders = Folders::forDataFolder(programFolder, data.folder, data.perUser);
    if (!data.problem.isEmpty()) {
        qWarning().noquote() << data.problem;
        m_prompts->showMessage(data.problem);
        return StartResult::DataFolderUnusable;
    }

    runAndReport([this] { CreateStartupFolders(m_state.folders); });
    if (const StartResult instance = acquireInstance(); instance != StartResult::Running)
        return instance;
    m_started = true;

    RepairOutcome updateRepair = RepairOutcome::Nothing;
    runAndReport([this, &updateRepair] { updateRepair = DeleteLeftovers(m_state.folders); });
    m_updates = std::make_unique<ProgramUpdates>(m_state, m_services.http.get(), m_services.launcher.get(),
                                                 [this] { if (m_window) m_window->close(); });
    m_state.VersionChecked = false;
    AttachRepositoryHooks(m_state);
    runAndReport([this] { LoadSettingsAndItems(m_state, true); });
    // A password left in the settings file by an older version moves into the secret service.
    m_state.secrets.moveFromStore(m_state.store(), m_state.folders.working);
    runAndReport([this] { ClearFolder(m_state.folders.temp, false); });
    m_window->restorePosition(m_state.store());
    runAndReport([this] { PurgeOldItems(m_state); });

    m_captureActive = Read(m_state.store(), Keys::HoardlyActive);
    m_window->showStartSettings(m_state.store(), m_captureActive);
    joinClipboard();
    m_state.UpdateRetries = 0;
    startQuickAccess();
    // Reminders follow the item table from now on; they fire once the window is up (firstActivation).
    m_reminders = std::make_unique<ReminderController>(m_state, m_services.notifications.get(),
                                                       m_services.sleepWatcher.get());
    connect(m_reminders.get(), &ReminderController::openRequested, m_window.get(), &MainWindow::showReminderItem);
    startShellWatcher();
    m_window->finishStart(m_state.store(), m_state.folders.settings);
    m_bugReports->followSettingsFolder(true);
    m_startFinished = true;
    ProgramUpdates::confirmStarted(m_state.folders.program, updateRepair);
    return StartResult::Running;
}

void Application::terminate()
{
    m_terminationRequested = true;
    sessionEnding();
    m_prompts->closeAllForTermination();
    // The dialogs' loops return first; during the start-up, main() shuts down once start() returns.
    QTimer::singleShot(0, this, &Application::closeForTermination);
}

void Application::closeForTermination()
{
    if (!m_startFinished || m_shutDown || !m_window)
        return;
    // A dialog or menu whose loop has not returned yet (one opened by a handler that did not ask the
    // prompts) is closed too; the window closes from the main loop only.
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget() || QThread::currentThread()->loopLevel() > 1) {
        m_prompts->closeAllForTermination();
        QTimer::singleShot(20, this, &Application::closeForTermination);
        return;
    }
    m_window->close();
}

void Application::tellAtExit(const QString &text)
{
    qWarning().noquote() << text;
    if (!m_prompts->closingForTermination()) {
        m_prompts->showMessage(text);
        return;
    }
    // Nobody waits for a box while the session ends: the desktop's notice, as far as there is one.
    if (m_services.notifications && m_services.notifications->available())
        m_services.notifications->show(QStringLiteral("Hoardly"), text);
}

Application::StartResult Application::acquireInstance()
{
    // The instance guard lives in the settings folder of the working folder that will be used, before
    // anything is deleted or written there.
    Folders target = m_state.folders;
    try {
        const QString switchTo = WorkingFolderToSwitchTo(m_state.folders);
        if (!switchTo.isEmpty())
            target.setWorking(switchTo);
    } catch (const IoError &) {
        // An unreadable pointer file leaves the data folder in use, as the settings load will find.
    }
    m_instance = std::make_unique<SingleInstance>(target.working, target.settings);
    switch (m_instance->acquire()) {
    case SingleInstance::Acquired:
        break;
    case SingleInstance::HandedOver:
        m_instance.reset();
        return StartResult::AlreadyRunning;
    case SingleInstance::HeldByOther: {
        // Not a running Hoardly that could come to the front: ending without a word would look like a
        // start that failed for no reason.
        const QString holder = m_instance->holderDescription();
        const QString text = Translate(m_state, QStringLiteral("Another process is using the data folder:")) + QLatin1Char('\n')
                             + target.working + (holder.isEmpty() ? QString() : QStringLiteral("\n(%1)").arg(holder))
                             + QStringLiteral("\n\n")
                             + Translate(m_state, QStringLiteral("Hoardly cannot start now. Start it again when that process has ended."));
        m_instance.reset();
        qWarning().noquote() << text;
        m_prompts->showMessage(text);
        return StartResult::FolderInUse;
    }
    }
    connect(m_instance.get(), &SingleInstance::activationRequested, this, [this] { m_prompts->bringToFront(); });
    return StartResult::Running;
}

bool Application::holdFolderToSwitchTo()
{
    QString switchTo;
    try {
        switchTo = WorkingFolderToSwitchTo(m_state.folders);
    } catch (const IoError &) {
        return true; // the settings load finds the unreadable file and stays where it is
    }
    if (switchTo.isEmpty() || !m_instance)
        return true;
    // Two programs writing one repository lose each other's changes: the folder switched to is locked
    // before anything there is read, and the folder in use stays when another program holds it.
    Folders target = m_state.folders;
    target.setWorking(switchTo);
    auto next = std::make_unique<SingleInstance>(target.working, target.settings);
    const SingleInstance::Result result = next->acquire();
    if (result == SingleInstance::Acquired) {
        m_instance = std::move(next);
        connect(m_instance.get(), &SingleInstance::activationRequested, this, [this] { m_prompts->bringToFront(); });
        return true;
    }
    const QString holder = result == SingleInstance::HeldByOther ? next->holderDescription() : QString();
    runAndReport([this] { SaveCurrentWorkingFolder(m_state, m_state.folders.data(), m_state.folders.working); });
    saveSettings();
    m_prompts->showMessage(Translate(m_state, QStringLiteral("Another process is using the data folder:")) + QLatin1Char('\n')
                           + target.working + (holder.isEmpty() ? QString() : QStringLiteral("\n(%1)").arg(holder))
                           + QStringLiteral("\n\n") + Translate(m_state, QStringLiteral("The working folder stays:"))
                           + QLatin1Char('\n') + m_state.folders.working);
    return false;
}

// Every change of the clipboard is handled by the watcher; the content there now is taken like a fresh copy.
void Application::joinClipboard()
{
    if (!m_state.clipboard)
        return;
    m_watcher = std::make_unique<ClipboardWatcher>(m_state, m_services.sound.get());
    m_watcher->isActive = [this] { return m_captureActive; };
    // Pictures and file lists on the clipboard become image, file and folder items.
    m_watcher->storePicture = [this](const QImage &picture) { StoreImage(m_state, picture); };
    m_watcher->storeFileOrFolder = [this](const QString &path) { return StoreFileOrFolder(m_state, path); };
    connect(m_watcher.get(), &ClipboardWatcher::passFinished, this, &Application::selectionFollowsCapture);
    connect(m_state.clipboard, &IClipboard::changed, m_watcher.get(), &ClipboardWatcher::handleClipboardChange,
            Qt::QueuedConnection);
    m_watcher->handleClipboardChange();
}

// After a capture, the first selected row of the item list becomes the current one, so that the view
// shows what was selected.
void Application::selectionFollowsCapture()
{
    if (m_window)
        m_window->focusFirstSelectedItem();
}

void Application::storeDroppedPaths(const QStringList &paths)
{
    runAndReport([&] { StoreDroppedFiles(m_state, paths); });
    selectionFollowsCapture();
}

void Application::copyToClipboard(int id)
{
    runAndReport([&] { CopyItemToClipboard(m_state, id); });
}

void Application::writeToSupport()
{
    if (!m_state.settings)
        return;
    WriteToSupport(
        SupportAddress(m_state.store()), launcher(), *m_state.prompts,
        [this](const QString &text) { return Translate(m_state, text); },
        [](const QString &address) { QGuiApplication::clipboard()->setText(address); });
}

void Application::toggleReminder(int id)
{
    runAndReport([&] {
        ToggleReminder(m_state, id, [this](const QDateTime &proposed) {
            return ReminderDialog::ask(m_state, proposed);
        });
    });
}

void Application::setCaptureActive(bool active)
{
    m_captureActive = active;
    if (!m_state.settings)
        return;
    Write(m_state.store(), Keys::HoardlyActive, active);
    saveSettings();
}

void Application::storeSplitterHeight(int height)
{
    if (!m_state.settings)
        return;
    Write(m_state.store(), Keys::MainSplitter, height);
    saveSettings();
}

void Application::firstActivation()
{
    if (m_state.VersionChecked || !m_state.settings)
        return;
    if (Read(m_state.store(), Keys::StartMinimize))
        m_window->minimizeApp();
    // Lets the minimising happen before anything slow that comes here later.
    QCoreApplication::processEvents();
    // While captures are refused the status bar keeps saying why (a message already there stays).
    if (!RepositoryWritable(m_state))
        m_prompts->setStatusText(RepositoryUnavailableText(m_state));
    if (m_updates)
        m_updates->startupCheck();
    m_state.VersionChecked = true;
    if (m_reminders)
        m_reminders->start();
}

WindowLifecycle::CloseAction Application::closeRequested(WindowLifecycle::CloseSource source)
{
    return m_lifecycle.closeRequested(source);
}

void Application::sessionEnding()
{
    m_lifecycle.sessionEnding();
}

void Application::shutdown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    if (m_services.hotKey)
        m_services.hotKey->unregisterHotKey();
    m_sidebar.reset();
    m_reminders.reset();
    if (m_state.clipboard && m_watcher)
        m_state.clipboard->disconnect(m_watcher.get());
    if (m_shellWatcher)
        m_shellWatcher->Stop();
    m_window->removeTrayIcon();
    if (m_started && m_state.settings) {
        SaveWindowPosition(m_state.store(), m_window->savedBounds(), m_window->isMaximized());
        saveSettings();
    }
    // The repository is closed while the instance lock is still held; changes that could not be saved
    // (a full disk) are not dropped without a word.
    if (m_started) {
        const QString lost = CloseRepository(m_state);
        if (!lost.isEmpty())
            tellAtExit(lost);
    }
    m_state.settings.reset();
    m_instance.reset();
    emit shutDown();
}

// The global hot key opens the quick-access menu over whatever program is in front.
void Application::startQuickAccess()
{
    m_quickAccessMenu = std::make_unique<QuickAccessMenu>(m_state, m_services.keySender.get(),
                                                          m_services.foregroundWindow.get());
    if (m_services.hotKey)
        connect(m_services.hotKey.get(), &IGlobalHotKey::activated, m_quickAccessMenu.get(),
                &QuickAccessMenu::popupAtCursor);
    RegisterHotKey();
    // The sidebar follows "ShowSidebar".
    recreateSidebar();
}

bool Application::RegisterHotKey()
{
    return ::RegisterHotKey(m_state, m_services.hotKey.get());
}

void Application::showSidebar(bool shown)
{
    if (!m_state.settings)
        return;
    Write(m_state.store(), Keys::ShowSidebar, shown);
    saveSettings();
    recreateSidebar();
}

// Destroys the sidebar and creates it again, filled, when "ShowSidebar" is on (after a repository load).
void Application::recreateSidebar()
{
    m_sidebar.reset();
    if (!m_state.settings || !Read(m_state.store(), Keys::ShowSidebar))
        return;
    m_sidebar = std::make_unique<SideBar>(m_state);
    m_sidebar->show();
    m_sidebar->fillLists();
}

// Files saved in the shell are stored like copied ones while "ShellAsSource" is on.
void Application::startShellWatcher()
{
    m_shellWatcher = std::make_unique<ShellWatcher>(m_state, m_services.fileChanges.get());
    m_shellWatcher->isActive = [this] { return m_captureActive; };
    connect(m_shellWatcher.get(), &ShellWatcher::passFinished, this, [this] {
        selectionFollowsCapture();
        if (m_window)
            m_window->RefreshPreview();
    });
    restartShellWatcher();
}

void Application::restartShellWatcher()
{
    if (m_shellWatcher)
        m_shellWatcher->Execute();
}

void Application::saveSettings()
{
    runAndReport([this] { SaveSettings(m_state.folders.settings, m_state.store()); });
}

SettingsDialogServices Application::settingsDialogServices() const
{
    SettingsDialogServices services{m_services.sound.get(), m_services.startupEntry.get(), m_executablePath};
    if (m_updates) {
        ProgramUpdates *updates = m_updates.get();
        services.checkVersion = [updates](const std::function<void(bool)> &done) { updates->checkVersion(done); };
        services.connected = [updates] { return updates->connected(); };
        services.tlsLibrary = updates->tlsLibrary();
    }
    services.http = m_services.http.get();
    return services;
}

void Application::openSettings(int tab)
{
    if (!m_state.settings)
        return;
    bool accepted = false, changedWorkingFolder = false, changeHotKey = false;
    {
        SettingsDialog dialog(m_state, settingsDialogServices(), m_window.get());
        dialog.showTab(SettingsTab(tab));
        accepted = dialog.exec() == QDialog::Accepted;
        changedWorkingFolder = dialog.changedWorkingFolder();
        changeHotKey = dialog.changeHotKey();
    }
    settingsDialogClosed(accepted, changedWorkingFolder, changeHotKey);
    if (m_state.settings && m_window)
        m_window->followSettings(m_state.store());
}

void Application::settingsDialogClosed(bool accepted, bool changedWorkingFolder, bool changeHotKey)
{
    if (!m_state.settings)
        return;
    if (accepted && changedWorkingFolder && !holdFolderToSwitchTo())
        changedWorkingFolder = false;
    if (accepted && changedWorkingFolder) {
        bool switched = false;
        runAndReport([this, &switched] { switched = LoadSettingsAndItems(m_state, false); });
        m_state.secrets.moveFromStore(m_state.store(), m_state.folders.working);
        m_bugReports->followSettingsFolder(false);
        // The item list's layout and the language follow the folder switched to.
        if (m_window && switched && m_state.settings)
            m_window->finishStart(m_state.store(), m_state.folders.settings);
        else if (m_window)
            m_window->FocusFirstRecord();
    }
    if (accepted && changeHotKey && !RegisterHotKey()) {
        const QString hotKey = Read(m_state.store(), Keys::HotKey);
        if (ParseHotKey(hotKey).usable() && m_services.hotKey)
            m_prompts->showMessage(
                Translate(m_state, QStringLiteral("The hot key %1 is used by another program")).arg(hotKey));
    }
    recreateSidebar();
    // The hot-key menu's lists, "ShellAsSource" and the selected extensions may have changed.
    if (accepted) {
        if (m_quickAccessMenu)
            m_quickAccessMenu->settingsChanged();
        restartShellWatcher();
    }
    emit settingsApplied();
}
