/*
 * The main window holds the shared state for the whole run and serves as the IUserInterface
 * through which that state's code talks to the user. After construction, FormCreate either enters
 * updater mode or takes the single-instance guard, cleans folders, loads settings and items,
 * places the window, shows the tray and joins the clipboard, in that order. Closing runs through
 * closeEvent, which asks WindowLifecycle, then FormClose, then shutDown. Once FormClose resets
 * m_state.settings, the handlers that test it stop: showProgress returns false and splitter moves
 * are no longer saved.
 */
#include "fMain.h"

#include "AlertWindow.h"
#include "FileDrops.h"
#include "LoadSettingsAndItems.h"
#include "SingleInstance.h"
#include "StartupSteps.h"
#include "TrayController.h"
#include "WindowCover.h"
#include "WindowPosition.h"
#include "WorkingFolderSwitch.h"
#include "capture/ClipboardWatcher.h"
#include "capture/FileItems.h"
#include "capture/ImageItems.h"
#include "core/Errors.h"
#include "core/FileHelpers.h"
#include "core/Limits.h"
#include "core/Repository.h"
#include "core/SettingsFile.h"
#include "core/SettingsKeys.h"
#include "items/CopyBack.h"
#include "items/Glyphs.h"
#include "items/ItemListView.h"
#include "items/ItemTableModel.h"
#include "items/TranslateForm.h"
#include "items/UiText.h"
#include "platform/MediaSound.h"
#include "platform/TerminationNotifier.h"
#include "platform/WindowStack.h"
#include "platform/x11/X11Clipboard.h"
#include "platform/x11/X11SourceInfo.h"
#include "preview/PreviewController.h"
#include "preview/view/PreviewPane.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>

TfrmMain::TfrmMain(const QString &executablePath, QWidget *parent)
    : QMainWindow(parent), m_executablePath(executablePath)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Hoardly 1.7.1"));
    setWindowIcon(Glyphs::application());
    m_ui.setupUi(this, m_state);
    resize(853, 662);
    // This gives code that holds the shared state a way back to this window.
    m_state.ui = this;

    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(500);
    connect(Timer2, &QTimer::timeout, this, &TfrmMain::Timer2Timer);

    connect(m_ui.cbActive, &QCheckBox::clicked, this, &TfrmMain::cbActiveClick);
    connect(m_ui.cxSplitter1, &QSplitter::splitterMoved, this, &TfrmMain::cxSplitter1Moved);
    // Copy back of the focused item: the toolbar button, Enter in the item list, a double-click on an item.
    connect(m_ui.m_copyButton, &QToolButton::clicked, this, &TfrmMain::copyToClipboard);
    // Both Return and keypad Enter copy back. WidgetShortcut limits them to when the item list has
    // focus.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter})
        connect(new QShortcut(key, m_ui.cxGrid1, nullptr, nullptr, Qt::WidgetShortcut), &QShortcut::activated, this,
                &TfrmMain::copyToClipboard);
    connect(m_ui.cxGrid1, &QAbstractItemView::doubleClicked, this, [this] {
        // A double-click copies back only when "DoubleClickOption" reads 0. The settings check
        // also covers the time after FormClose has reset them.
        if (m_state.settings && Read(m_state.store(), Keys::DoubleClickOption) == 0)
            copyToClipboard();
    });

    // The end of the session closes the window without the exit question.
    auto *termination = new TerminationNotifier(this);
    connect(termination, &TerminationNotifier::terminationRequested, this, [this] {
        // The session end is recorded before close(), so closeRequested returns Close without
        // asking.
        SessionEnding();
        close();
    });
    // commitDataRequest only marks the session as ending; it does not close the window.
    connect(qApp, &QGuiApplication::commitDataRequest, this, &TfrmMain::SessionEnding);

    m_windowStack = CreateWindowStack();
    awProcessing = std::make_unique<AlertWindowManager>();
    // The preview connects to the item list's selection model, so it must come after setupUi.
    connectPreview();
    // Files and folders dropped from a file manager are stored like copied ones (WMDropFiles).
    setAcceptDrops(true);
}

TfrmMain::~TfrmMain()
{
    // This pops every override cursor pushed through setBusyCursor(true), such as the one set in
    // updater mode, so the application's cursor stack is restored.
    while (m_busyDepth > 0)
        setBusyCursor(false);
    // The views refer to the shared state: they go before it does, not with the window's base class.
    delete takeCentralWidget();
}

TfrmMain::StartResult TfrmMain::FormCreate()
{
    m_state.fCurrentDay = quint16(m_state.now().date().day());
    m_state.fCurrentSelectedRow = -1;
    m_state.fCloseForUpdate = false;
    // The program folder is the executable's absolute folder, and the other folders are derived
    // from it.
    m_state.folders = Folders::forProgramFolder(QFileInfo(m_executablePath).absolutePath());

    if (IsUpdaterExecutable(m_executablePath)) {
        // Updater mode loads nothing. m_updaterMode keeps FormClose from saving and showEvent from
        // activating, even though m_started is set.
        m_updaterMode = true;
        setBusyCursor(true);
        Timer2->start();
        m_started = true;
        return StartResult::UpdaterMode;
    }

    // Each startup step reports its IoError and startup goes on. Only the instance check can stop
    // it.
    try {
        CreateStartupFolders(m_state.folders);
    } catch (const IoError &e) {
        report(e);
    }
    // The guard comes before DeleteLeftovers and any write, so a second instance returns
    // AlreadyRunning without touching the folders the first one uses.
    if (!acquireInstance())
        return StartResult::AlreadyRunning;
    // On AlreadyRunning, m_started stays false, so FormClose saves nothing and showEvent never
    // activates.
    m_started = true;

    try {
        DeleteLeftovers(m_state.folders);
    } catch (const IoError &e) {
        report(e);
    }
    m_state.VersionChecked = false;
    AttachRepositoryHooks(m_state);
    try {
        LoadSettingsAndItems(m_state, true);
    } catch (const IoError &e) {
        report(e);
    }
    try {
        ClearFolder(m_state.folders.temp, false);
    } catch (const IoError &e) {
        report(e);
    }
    // The placement reads the store that LoadSettingsAndItems has just filled.
    RestoreWindowPosition();
    try {
        PurgeOldItems(m_state);
    } catch (const IoError &e) {
        report(e);
    }

    const SettingsStore &store = m_state.store();
    // QSplitter spreads any surplus or shortfall by relative weight. For example, a saved 200 with
    // a total of 600 gives the first pane a quarter of the splitter.
    const int splitterTotal = qMax(m_ui.cxSplitter1->height(), height());
    m_ui.cxSplitter1->setSizes({Read(store, Keys::MainSplitter), splitterTotal});
    // The checkbox is set before updateTrayTip, which reads it for the Active or Inactive tip.
    m_ui.cbActive->setChecked(Read(store, Keys::HoardlyActive));

    m_tray = std::make_unique<TrayController>();
    connect(m_tray.get(), &TrayController::leftClicked, this, &TfrmMain::TrayIconClick);
    connect(m_tray.get(), &TrayController::exitChosen, this, &TfrmMain::Exit1Click);
    updateTrayTip();
    m_tray->show();
    joinClipboard();
    m_state.UpdateRetries = 0;

    // The window and the tray menu in the chosen language.
    TranslateForm(this, store, m_state.folders.settings);
    TranslateForm(m_tray->pmMain(), store, m_state.folders.settings);

    m_ui.previewPane->setTextSize(Read(store, Keys::ClippedTextSize));
    // The first preview is built after the text size is set, so it uses that size.
    FocusFirstRecord();
    m_ui.itemList->setLastUsedFormat(Read(store, Keys::DateFormat), Read(store, Keys::TimeFormat));
    return StartResult::Running;
}

bool TfrmMain::acquireInstance()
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
    if (!m_instance->acquire()) {
        // On failure the guard object is dropped, so FormClose has nothing to release.
        m_instance.reset();
        return false;
    }
    // A later instance of the same working folder brings this window back through this connection.
    connect(m_instance.get(), &SingleInstance::activationRequested, this, &TfrmMain::RestoreFromTray);
    return true;
}

void TfrmMain::RestoreWindowPosition()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QSize screenSize = screen ? screen->geometry().size() : QSize(1000, 700);
    const WindowPlacement placement = ::RestoreWindowPosition(m_state.store(), QRect(pos(), size()), screenSize);
    // Resize comes before move, and the maximised bit is added last, so the saved bounds stay as
    // the normal geometry.
    resize(placement.bounds.size());
    move(placement.bounds.topLeft());
    if (placement.maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

bool TfrmMain::IsWindowCovered() const
{
    // A hidden window, or one with no window stack, counts as uncovered, so TrayIconClick then
    // decides by visibility and minimisation alone.
    if (!m_windowStack || !isVisible())
        return false;
    return ::IsWindowCovered(frameGeometry(), m_windowStack->windowsTopDown(quintptr(winId())));
}

void TfrmMain::UpdateNoItemsLabel()
{
    m_ui.itemList->UpdateNoItemsLabel();
}

void TfrmMain::FocusFirstRecord()
{
    // The new focus rebuilds the preview; when the focused row stays the same, it is rebuilt here.
    m_state.fCurrentSelectedRow = -1;
    // fCurrentSelectedRow still being -1 afterwards means no focus change reached the preview.
    m_ui.itemList->FocusFirstRecord();
    if (m_state.fCurrentSelectedRow == -1)
        previewFocusedRow(true);
}

void TfrmMain::dragEnterEvent(QDragEnterEvent *event)
{
    // Drags with no readable path are not accepted, so they show no drop cursor.
    if (!DroppedPaths(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TfrmMain::dropEvent(QDropEvent *event)
{
    const QStringList paths = DroppedPaths(event->mimeData());
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    WMDropFiles(paths);
}

void TfrmMain::WMDropFiles(const QStringList &paths)
{
    try {
        StoreDroppedFiles(m_state, paths);
    } catch (const IoError &e) {
        report(e);
    }
    // The label is updated even after a failed store, since some paths may already have been
    // stored.
    UpdateNoItemsLabel();
    const QModelIndexList selected = m_ui.cxGrid1->selectionModel()->selectedRows();
    if (!selected.isEmpty()) {
        // The remembered row is cleared before the same selection is made current again, as in
        // focusCurrentItem.
        m_state.fCurrentSelectedRow = -1;
        m_ui.cxGrid1->selectionModel()->setCurrentIndex(selected.first(), QItemSelectionModel::ClearAndSelect
                                                                              | QItemSelectionModel::Rows);
        previewFocusedRow();
    }
}

void TfrmMain::copyToClipboard()
{
    const QModelIndex focused = m_ui.cxGrid1->currentIndex();
    // With no current row, for example in an empty list, nothing is copied.
    if (!focused.isValid())
        return;
    try {
        CopyItemToClipboard(m_state, focused.row());
    } catch (const IoError &e) {
        report(e);
    }
}

// The preview pane follows the focused row of the item list: a click, the arrow keys, a new item.
void TfrmMain::connectPreview()
{
    m_preview = std::make_unique<PreviewController>(m_state, *m_ui.previewPane);
    connect(m_ui.cxGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { previewFocusedRow(); });
    // A click on the row that is already current emits no currentRowChanged. This connection
    // covers that case.
    connect(m_ui.cxGrid1, &QAbstractItemView::clicked, this, [this] { previewFocusedRow(); });
    m_ui.previewPane->captureActive = [this] { return m_ui.cbActive->isChecked(); };
    // setChecked does not emit clicked, so this path neither runs cbActiveClick nor saves the
    // setting.
    m_ui.previewPane->setCaptureActive = [this](bool active) { m_ui.cbActive->setChecked(active); };
}

void TfrmMain::previewFocusedRow(bool refresh)
{
    const QModelIndex focused = m_ui.cxGrid1->currentIndex();
    const ItemTable &table = m_state.cdsClipboardData;
    // A focused row at or beyond storedCount becomes -1 with a null item. For example, with 3
    // stored records, row 5 previews as -1.
    const int row = focused.isValid() && focused.row() < table.storedCount() ? focused.row() : -1;
    const ItemRecord *item = row >= 0 ? &table.storedRecord(row) : nullptr;
    try {
        if (refresh)
            m_preview->RefreshPreview(row, item);
        else
            m_preview->ShowItemPreview(row, item);
    } catch (const IoError &e) {
        report(e);
    }
}

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // This runs only on the first show after a normal start. The zero-delay timer lets
    // FormActivate run after the show has finished.
    if (m_activationPending && m_started && !m_updaterMode) {
        m_activationPending = false;
        QTimer::singleShot(0, this, &TfrmMain::FormActivate);
    }
}

void TfrmMain::FormActivate()
{
    // VersionChecked, cleared in FormCreate and set below, makes FormActivate run only once.
    if (m_state.VersionChecked || !m_state.settings)
        return;
    if (Read(m_state.store(), Keys::StartMinimize))
        MinimizeApp();
    // Pending events are handled, such as the minimising above, before the status text is set.
    processEvents();
    // While captures are refused the status bar keeps saying why.
    setStatusText(RepositoryWritable(m_state) ? QString() : RepositoryUnavailableText(m_state));
    m_state.VersionChecked = true;
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    // The window manager's close (the title bar) arrives as a spontaneous event; the program's own
    // close() calls (tray "Exit", session end) do not.
    const auto source = event->spontaneous() ? WindowLifecycle::CloseSource::WindowManager
                                             : WindowLifecycle::CloseSource::Program;
    switch (m_lifecycle.closeRequested(source)) {
    case WindowLifecycle::CloseAction::Minimise:
        // Ignoring the event keeps the window alive, and FormClose does not run.
        event->ignore();
        MinimizeApp();
        return;
    case WindowLifecycle::CloseAction::Stay:
        event->ignore();
        return;
    case WindowLifecycle::CloseAction::Close:
        break;
    }
    event->accept();
    // FormClose runs before shutDown, so everything is saved and released before the program may
    // end.
    FormClose();
    emit shutDown();
}

// Every change of the clipboard is handled by the watcher; the content there now is taken like a fresh copy.
void TfrmMain::joinClipboard()
{
    m_clipboard = std::make_unique<X11Clipboard>();
    m_sourceInfo = std::make_unique<X11SourceInfo>();
    m_sound = std::make_unique<MediaSound>();
    // The clipboard and source info are placed in the shared state before the watcher is built on
    // that state.
    m_state.clipboard = m_clipboard.get();
    m_state.sourceInfo = m_sourceInfo.get();
    m_watcher = std::make_unique<ClipboardWatcher>(m_state, m_sound.get());
    m_watcher->isActive = [this] { return m_ui.cbActive->isChecked(); };
    // Pictures and file lists on the clipboard become image, file and folder items.
    m_watcher->storePicture = [this](const QImage &picture) { StoreImage(m_state, picture); };
    m_watcher->storeFileOrFolder = [this](const QString &path) { return StoreFileOrFolder(m_state, path); };
    // The queued connection handles each change from the event loop rather than inside the
    // clipboard's own signal.
    connect(m_clipboard.get(), &IClipboard::changed, m_watcher.get(), &ClipboardWatcher::WMDrawClipboard,
            Qt::QueuedConnection);
    // This direct call takes the clipboard's current content at startup.
    m_watcher->WMDrawClipboard();
}

void TfrmMain::FormClose()
{
    Timer2->stop();
    if (m_clipboard)
        m_clipboard->disconnect(m_watcher.get());
    if (m_tray)
        m_tray->remove();
    // Saving happens only after a normal start with settings loaded. An updater or second instance
    // writes nothing.
    if (m_started && !m_updaterMode && m_state.settings) {
        // The frame's top-left and the client size are saved, matching WindowPlacement's bounds.
        SaveWindowPosition(m_state.store(), QRect(pos(), size()), isMaximized());
        saveSettings();
    }
    // Settings are cleared before the instance guard is released, so another instance can only
    // take the folder after saving has finished.
    m_state.settings.reset();
    m_instance.reset();
}

void TfrmMain::cbActiveClick()
{
    // The setting is saved at once, so it survives a crash.
    Write(m_state.store(), Keys::HoardlyActive, m_ui.cbActive->isChecked());
    saveSettings();
    updateTrayTip();
}

void TfrmMain::cxSplitter1Moved()
{
    if (!m_state.settings)
        return;
    // Panel1's height is stored and read back as the first splitter size in FormCreate.
    Write(m_state.store(), Keys::MainSplitter, m_ui.Panel1->height());
    saveSettings();
}

void TfrmMain::updateTrayTip()
{
    if (!m_tray)
        return;
    // An unwritable repository's text takes precedence over the Active or Inactive tip.
    if (!RepositoryWritable(m_state))
        m_tray->setTip(RepositoryUnavailableText(m_state));
    else
        m_tray->setTip(UiText(m_state, m_ui.cbActive->isChecked() ? QStringLiteral("Active") : QStringLiteral("Inactive")));
}

QString TfrmMain::trayTip() const
{
    return m_tray ? m_tray->tip() : QString();
}

void TfrmMain::TrayIconClick()
{
    // A hidden, minimised or covered window is brought back. A visible, uncovered one is
    // minimised.
    if (!isVisible() || isMinimized() || IsWindowCovered())
        RestoreFromTray();
    else
        MinimizeApp();
}

void TfrmMain::Exit1Click()
{
    // A program-called close() is not spontaneous, so it counts as CloseSource::Program.
    close();
}

void TfrmMain::Timer2Timer()
{
}

void TfrmMain::SessionEnding()
{
    m_lifecycle.sessionEnding();
}

void TfrmMain::MinimizeApp()
{
    // With a notification area the window hides. Without one it minimises and stays reachable.
    if (WindowLifecycle::minimiseHidesWindow(TrayController::available()))
        hide();
    else
        showMinimized();
}

void TfrmMain::RestoreFromTray()
{
    // Only the minimised bit is cleared, so a maximised window comes back maximised.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

// A question of a capture (the size warning) must not open behind a window hidden in the notification area.
void TfrmMain::bringToFront()
{
    RestoreFromTray();
}

void TfrmMain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // A minimised program lives only in the notification area, when there is one.
    if (event->type() == QEvent::WindowStateChange && isMinimized()
        && WindowLifecycle::minimiseHidesWindow(TrayController::available()))
        QTimer::singleShot(0, this, [this] {
            if (isMinimized())
                hide();
        });
}

void TfrmMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // qMax keeps the width at zero or more when the window is narrower than the margin.
    m_ui.statusPanel0->setMaximumWidth(qMax(0, width() - MainWindowUi::StatusPanelMargin));
}

void TfrmMain::saveSettings()
{
    try {
        SaveSettings(m_state.folders.settings, m_state.store());
    } catch (const IoError &e) {
        report(e);
    }
}

void TfrmMain::report(const IoError &error)
{
    showMessage(error.message());
}

IUserInterface::Button TfrmMain::ask(const QString &text, const QList<Button> &buttons)
{
    static const QList<QPair<Button, QMessageBox::StandardButton>> mapping = {
        {Button::Ok, QMessageBox::Ok},
        {Button::Yes, QMessageBox::Yes},
        {Button::No, QMessageBox::No},
        {Button::Cancel, QMessageBox::Cancel},
    };
    QMessageBox::StandardButtons shown;
    // Only the requested buttons appear in the box.
    for (const auto &[ours, theirs] : mapping) {
        if (buttons.contains(ours))
            shown |= theirs;
    }
    // Owning the box by the active modal widget stacks it above an open dialog.
    QWidget *owner = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : this;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Hoardly"), text, shown, owner);
    const int chosen = box.exec();
    for (const auto &[ours, theirs] : mapping) {
        if (chosen == theirs && buttons.contains(ours))
            return ours;
    }
    // A result that matches no offered button returns the last offered one, such as No for {Yes,
    // No}, or Cancel when none were offered.
    return buttons.isEmpty() ? Button::Cancel : buttons.last();
}

void TfrmMain::showMessage(const QString &text)
{
    QWidget *owner = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : this;
    QMessageBox box(QMessageBox::Information, QStringLiteral("Hoardly"), text, QMessageBox::Ok, owner);
    box.exec();
}

void TfrmMain::setStatusText(const QString &text)
{
    m_ui.statusPanel0->setText(text);
}

// Until the alert windows exist, an alert's text goes to the status bar so that it is not lost.
void TfrmMain::showAlert(const QString &caption, const QString &text, int displayMs)
{
    awProcessing->show(caption, text, displayMs);
    // Invalidating the clock makes the next showProgress update at once.
    m_progressClock.invalidate();
}

// Progress of a long capture, a few times a second: the alert shows it and the window answers events
// meanwhile. Closing the program ends the capture too.
bool TfrmMain::showProgress(const QString &text)
{
    constexpr int kIntervalMs = 100;
    // Updates come at most once per 100 ms. For example, calls at 0, 40, 90 and 120 ms update at 0
    // and 120.
    if (!m_progressClock.isValid() || m_progressClock.elapsed() >= kIntervalMs) {
        awProcessing->showProgress(text, UiText(m_state, QStringLiteral("Cancel")));
        processEvents();
        m_progressClock.start();
    }
    // This returns false once Cancel is pressed, or once FormClose has reset the settings.
    return !awProcessing->cancelled() && m_state.settings;
}

void TfrmMain::closeAlerts()
{
    awProcessing->closeAll();
}

bool TfrmMain::hasSelectedItems()
{
    return m_ui.itemList->cxGrid1->selectionModel()->hasSelection();
}

void TfrmMain::focusFirstSelectedItem()
{
    QItemSelectionModel *selection = m_ui.itemList->cxGrid1->selectionModel();
    QModelIndexList rows = selection->selectedRows();
    if (rows.isEmpty())
        return;
    // The rows are sorted so that the lowest row number becomes current, whatever order the
    // selection lists them in.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    selection->setCurrentIndex(rows.first(), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    previewFocusedRow();
}

void TfrmMain::setBusyCursor(bool busy)
{
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Each true pushes one cursor and counts it. A false with nothing counted is ignored.
        ++m_busyDepth;
    } else if (m_busyDepth > 0) {
        QApplication::restoreOverrideCursor();
        --m_busyDepth;
    }
}

void TfrmMain::processEvents()
{
    QCoreApplication::processEvents();
}

void TfrmMain::beginItemUpdate()
{
    // Repainting is suspended until endItemUpdate, so each call must be paired with it.
    m_ui.cxGrid1->setUpdatesEnabled(false);
}

void TfrmMain::endItemUpdate()
{
    m_ui.cxGrid1->setUpdatesEnabled(true);
}

void TfrmMain::focusCurrentItem()
{
    const int row = m_state.cdsClipboardData.storedRowOfCurrent();
    // A negative row means there is no current record, so nothing changes.
    if (row < 0)
        return;
    const QModelIndex index = m_ui.itemList->model()->index(row, ItemTableModel::ColCaption);
    m_state.fCurrentSelectedRow = -1;
    m_ui.cxGrid1->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Scrolling keeps the newly focused item in view.
    m_ui.cxGrid1->scrollTo(index);
    previewFocusedRow();
}

void TfrmMain::showLastCopied(const QString &caption, int contentType)
{
    m_ui.lvSelected->clear();
    const QVector<QImage> &icons = m_state.cxImageList1;
    QIcon icon;
    // contentType indexes cxImageList1. An out-of-range index or a null image leaves the item
    // without an icon.
    if (contentType >= 0 && contentType < icons.size() && !icons[contentType].isNull())
        icon = QIcon(QPixmap::fromImage(icons[contentType]));
    // The list widget owns the item, and clear() deletes it on the next call.
    auto *item = new QListWidgetItem(icon, caption, m_ui.lvSelected);
    item->setToolTip(caption);
}

void TfrmMain::clearLastCopied()
{
    m_ui.lvSelected->clear();
}
