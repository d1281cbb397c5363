/*
 * The main window builds its widget tree and hands whole areas of wiring to helpers:
 * PreviewWiring, WireItemCommands, WireFilterKeys and TrayController. User actions come out as
 * signals (copyRequested, captureActiveToggled, settingsRequested, pathsDropped, closed and
 * others) for outside code to act on. Settings arrive later through restorePosition,
 * showStartSettings, finishStart and followSettings. Until then m_state.settings may be null, and
 * the handlers that read settings check for it. The calendar and the work area take turns in the
 * central column, and closing and minimising follow WindowLifecycle's decisions and whether a
 * notification area exists.
 */
#include "MainWindow.h"

#include "FileDrops.h"
#include "LanguageChooser.h"
#include "FilterKeys.h"
#include "ItemCommandsWiring.h"
#include "LastCopiedBox.h"
#include "MainToolBar.h"
#include "PreviewWiring.h"
#include "ScreenCaptureItem.h"
#include "TrayController.h"
#include "WidgetMap.h"
#include "WindowCover.h"
#include "WindowPosition.h"
#include "core/Errors.h"
#include "core/SharedState.h"
#include "core/Version.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/Translation.h"
#include "items/Glyphs.h"
#include "items/ItemFilterBox.h"
#include "items/ItemListView.h"
#include "items/TranslateForm.h"
#include "preview/view/PreviewPane.h"
#include "reminders/CalendarView.h"
#include "settings/SettingsDialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// A widget's object name is the name of the member that holds it.
template <typename W>
W *named(W *widget, const char *name)
{
    // Returns the same widget, so creation, naming and storing fit in one expression.
    widget->setObjectName(QLatin1String(name));
    return widget;
}
}

MainWindow::MainWindow(SharedState &state, IDesktopLauncher *launcher, IHttpClient *http, IWindowStack *windowStack,
                       QWidget *parent)
    : QMainWindow(parent), m_state(state), m_launcher(launcher), m_http(http), m_windowStack(windowStack)
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Hoardly " HOARDLY_VERSION));
    setWindowIcon(Glyphs::application());
    // The widgets must exist before the connections below, which use the members buildWidgets
    // fills in.
    buildWidgets();
    resize(853, 662);

    // clicked fires only on a user click, so captureActiveToggled is emitted only for the person's
    // own changes, not for the setChecked calls the program makes.
    connect(m_activeCheck, &QCheckBox::clicked, this, &MainWindow::activeToggled);
    // With opaque resize off, splitterMoved arrives on release, so one height is reported per
    // drag.
    connect(m_splitter, &QSplitter::splitterMoved, this, [this] { emit listHeightChanged(m_listPanel->height()); });
    // Copy back of the focused item: the toolbar button, Enter in the item list, a double-click on an item.
    connect(m_toolbar->copyButton(), &QToolButton::clicked, this, &MainWindow::copyFocusedItem);
    connect(m_toolbar->addImageButton(), &QToolButton::clicked, this, &MainWindow::addImageItem);
    connect(m_toolbar->settingsButton(), &QToolButton::clicked, this, [this] { emit settingsRequested(int(SettingsTab::General)); });
    connect(m_toolbar, &MainToolBar::commentsRequested, this, &MainWindow::commentsRequested);
    connect(m_itemList, &ItemListView::copyRequested, this, &MainWindow::copyFocusedItem);
    connect(m_itemList, &ItemListView::itemDoubleClicked, this, [this] {
        // A double-click copies only when the option reads 0. Other values do nothing here, and so
        // does a double-click before the settings are loaded.
        if (m_state.settings && Read(m_state.store(), Keys::DoubleClickOption) == 0)
            copyFocusedItem();
    });
    // The preview wiring must exist before WireItemCommands, whose hooks capture a pointer to it.
    m_preview = std::make_unique<PreviewWiring>(m_state, *m_itemList, *m_previewPane, *m_toolbar->addTextItemButton(), *this);
    m_previewPane->setEmailSettingsOpener([this] { emit settingsRequested(int(SettingsTab::EmailFacebook)); });
    // The braces fill ItemCommandsParts in declaration order; the three lambdas become
    // copyFocused, toggleReminder and saveLayout.
    m_commands = WireItemCommands({m_state, m_launcher, m_http, *m_itemList, *m_previewPane, *m_preview, *m_toolbar, *this,
                                   [this] { copyFocusedItem(); },
                                   [this](int id) { emit reminderToggleRequested(id); },
                                   [this] { saveLayoutClicked(); }});
    WireFilterKeys(*this, *m_filterBox, *m_itemList, *m_previewPane, [this] { copyFocusedItem(); }, [this] { minimizeApp(); });
    QToolButton *calendarButton = m_toolbar->calendarButton();
    connect(calendarButton, &QToolButton::toggled, this, &MainWindow::showCalendar);
    // The calendar and the cards both take the list's place: one at a time.
    connect(m_toolbar->cardsButton(), &QToolButton::toggled, calendarButton, [calendarButton](bool cards) { calendarButton->setEnabled(!cards); });
    // The tray is built after m_activeCheck exists, because buildTray connects to it.
    buildTray();
    // Files and folders dropped from a file manager are stored like copied ones.
    setAcceptDrops(true);
}

MainWindow::~MainWindow() = default;

void MainWindow::buildWidgets()
{
    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Toolbar band: buttons on the left, the "Active" switch on the right.
    m_toolbar = new MainToolBar(central);
    m_activeCheck = m_toolbar->activeCheck();
    column->addWidget(m_toolbar);

    m_workArea = named(new QWidget(central), "m_workArea");
    auto *workLayout = new QVBoxLayout(m_workArea);
    workLayout->setContentsMargins(4, 4, 4, 0);
    m_splitter = named(new QSplitter(Qt::Vertical, m_workArea), "m_splitter");
    m_splitter->setHandleWidth(7);
    m_splitter->setChildrenCollapsible(false);
    // The height is taken when the splitter is released, not while it is dragged.
    m_splitter->setOpaqueResize(false);
    workLayout->addWidget(m_splitter);

    m_listPanel = named(new QWidget(m_splitter), "m_listPanel");
    auto *listLayout = new QHBoxLayout(m_listPanel);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(4);
    m_lastCopiedBox = new LastCopiedBox(m_state, m_listPanel);
    listLayout->addWidget(m_lastCopiedBox);
    m_itemList = named(new ItemListView(m_state, m_listPanel), "m_itemList");
    listLayout->addWidget(m_itemList, 1);
    // The filter box filters the item list but is owned by the toolbar, which places it left of
    // the Active switch.
    m_filterBox = new ItemFilterBox(*m_itemList, m_toolbar);
    m_toolbar->placeFilterBox(m_filterBox);
    connect(m_toolbar->cardsButton(), &QToolButton::toggled, m_itemList, &ItemListView::setCardsShown);
    connect(m_toolbar->saveLayoutButton(), &QToolButton::clicked, this, &MainWindow::saveLayoutClicked);
    m_splitter->addWidget(m_listPanel);

    m_previewPanel = named(new QFrame(m_splitter), "m_previewPanel");
    m_previewPanel->setFrameShape(QFrame::StyledPanel);
    m_previewPanel->setAutoFillBackground(true);
    m_previewPanel->setBackgroundRole(QPalette::Base);
    auto *previewLayout = new QVBoxLayout(m_previewPanel);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    m_previewPane = named(new PreviewPane(m_state, m_previewPanel), "m_previewPane");
    previewLayout->addWidget(m_previewPane);
    m_splitter->addWidget(m_previewPanel);
    m_splitter->setStretchFactor(0, 0);
    // Extra height goes to the preview, and the list keeps the size the splitter gave it.
    m_splitter->setStretchFactor(1, 1);
    column->addWidget(m_workArea, 1);
    setCentralWidget(central);

    m_statusBar = named(new QStatusBar(this), "m_statusBar");
    // Removes the frame Qt draws around each permanent status-bar widget.
    m_statusBar->setStyleSheet(QStringLiteral("QStatusBar::item { border: none; }"));
    m_statusText = named(new QLabel(m_statusBar), "m_statusText");
    // The status text follows the window's width (see resizeEvent) and never holds the window wider.
    m_statusText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_statusBar->addWidget(m_statusText, 1);
    // The chooser sits at the right end of the status bar and reapplies the language here after
    // each file is applied.
    AddLanguageChooser(m_statusBar, m_state, [this] { applyLanguage(); });
    setStatusBar(m_statusBar);
}

void MainWindow::buildTray()
{
    m_tray = std::make_unique<TrayController>();
    connect(m_tray.get(), &TrayController::leftClicked, this, &MainWindow::trayClicked);
    // tray "Exit" calls close(), which produces a non-spontaneous close event, so closeEvent
    // treats it as a Program close.
    connect(m_tray.get(), &TrayController::exitChosen, this, &MainWindow::close);
    connect(m_tray.get(), &TrayController::settingsChosen, this, [this] { emit settingsRequested(int(SettingsTab::General)); });
    connect(m_tray.get(), &TrayController::showWindowChosen, this, &MainWindow::restoreFromTray);
    connect(m_tray.get(), &TrayController::updateChosen, this, &MainWindow::updateRequested);
    connect(m_tray.get(), &TrayController::siteChosen, this, &MainWindow::siteRequested);
    // However "Active" changes (its box, the preview's offer to switch capture on), the tray follows.
    connect(m_activeCheck, &QCheckBox::toggled, this, &MainWindow::updateTrayTip);
    // "Show sidebar" shows and hides the sidebar; its check mark follows the setting each time the menu opens.
    connect(m_tray.get(), &TrayController::showSidebarChosen, this, &MainWindow::sidebarToggled);
    connect(m_tray->menu(), &QMenu::aboutToShow, this, [this] {
        // The tray's sidebar check mark is refreshed from the setting each time the menu opens,
        // and only while the settings are loaded.
        if (m_state.settings)
            m_tray->showSidebarAction()->setChecked(Read(m_state.store(), Keys::ShowSidebar));
    });
}

void MainWindow::restorePosition(const SettingsStore &store)
{
    PlaceWindow(*this, store);
}

void MainWindow::showStartSettings(const SettingsStore &store, bool captureActive)
{
    // Before layout, the splitter can be smaller than the window, so the larger height is used.
    // Example: a 662-pixel window with no saved split gives 331 to the list and 331 to the
    // preview.
    const int splitterTotal = qMax(m_splitter->height(), height());
    // Until the person moves the splitter, the list takes half the window.
    const bool moved = store.hasKey(QLatin1String(Keys::MainSplitter.section), QLatin1String(Keys::MainSplitter.key));
    const int listHeight = moved ? Read(store, Keys::MainSplitter) : splitterTotal / 2;
    m_splitter->setSizes({listHeight, splitterTotal - listHeight});
    // If the box is already in that state, toggled does not fire, so the tip is updated
    // explicitly; setChecked never emits clicked, so no captureActiveToggled goes out here.
    m_activeCheck->setChecked(captureActive);
    updateTrayTip();
    m_tray->show();
}

void MainWindow::finishStart(const SettingsStore &store, const QString &settingsFolder)
{
    // Texts are translated before the saved list layout is restored and the first record gets
    // focus.
    applyLanguage(store, settingsFolder);
    m_previewPane->setTextSize(Read(store, Keys::ClippedTextSize));
    m_itemList->restoreSavedLayout();
    FocusFirstRecord();
    m_itemList->setLastUsedFormat(Read(store, Keys::DateFormat), Read(store, Keys::TimeFormat));
}

void MainWindow::applyLanguage()
{
    applyLanguage(m_state.store(), m_state.folders.settings);
}

void MainWindow::applyLanguage(const SettingsStore &store, const QString &settingsFolder)
{
    TranslateForm(this, store, settingsFolder);
    TranslateForm(m_tray->menu(), store, settingsFolder);
    // The hints carry their shortcuts, which the language file does not know.
    m_toolbar->retranslate(m_state);
    m_itemList->retranslate();
    m_filterBox->retranslate([this](const QString &text) { return Translate(m_state, text); });
}

void MainWindow::followSettings(const SettingsStore &store)
{
    m_itemList->setLastUsedFormat(Read(store, Keys::DateFormat), Read(store, Keys::TimeFormat));
    m_previewPane->setTextSize(Read(store, Keys::ClippedTextSize));
}

bool MainWindow::IsWindowCovered() const
{
    // Without a window stack, or while hidden, the window is never treated as covered.
    if (!m_windowStack || !isVisible())
        return false;
    // The stack, listed from top to bottom with this window's id passed in, is checked against the
    // frame rectangle, title bar included.
    return ::IsWindowCovered(frameGeometry(), m_windowStack->windowsTopDown(quintptr(winId())));
}

void MainWindow::FocusFirstRecord()
{
    m_preview->focusFirstRecord();
}

int MainWindow::previewedRow() const
{
    return m_preview->previewedRow();
}

bool MainWindow::focusFirstSelectedItem()
{
    return m_preview->focusFirstSelectedItem();
}

void MainWindow::RefreshPreview()
{
    m_preview->previewCurrent(true);
}

void MainWindow::previewFollowsWindowShown()
{
    // The preview follows the current item only while the window is visible and not minimised;
    // show, hide and state-change events all call this.
    m_preview->followWindowShown(isVisible() && !isMinimized());
}

void MainWindow::showCalendar(bool shown)
{
    QToolButton *calendarButton = m_toolbar->calendarButton();
    // A direct call (from showReminderItem, say) with the button in the other state only sets the
    // button. The toggled signal brings control back here with the two in step, so the work below
    // runs once.
    if (calendarButton->isChecked() != shown) {
        calendarButton->setChecked(shown); // comes back here through toggled
        return;
    }
    // The calendar is created fresh each time it is shown and deleted when it is hidden, so it
    // holds no state between showings.
    if (shown && !m_calendar) {
        m_workArea->hide();
        m_calendar = named(new CalendarView(m_state, centralWidget()), "m_calendar");
        // The cast relies on the central widget's layout being the QVBoxLayout built in
        // buildWidgets.
        static_cast<QBoxLayout *>(centralWidget()->layout())->addWidget(m_calendar, 1);
        m_calendar->show();
    } else if (!shown && m_calendar) {
        delete m_calendar;
        m_calendar = nullptr;
        m_workArea->show();
    }
    // No cards while the calendar shows.
    m_toolbar->cardsButton()->setEnabled(!shown);
}

void MainWindow::showReminderItem()
{
    // The list must be visible to show the reminder's item, so the calendar goes away first, then
    // the window is brought back.
    showCalendar(false);
    restoreFromTray();
}

void MainWindow::setStatusText(const QString &text)
{
    m_statusText->setText(text);
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    // Only a drag carrying at least one local path is accepted, so the cursor shows no drop for
    // web links or text.
    if (!DroppedPaths(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    const QStringList paths = DroppedPaths(event->mimeData());
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    // The window only reports the paths; storing them (see StoreDroppedFiles) is left to whoever
    // handles pathsDropped.
    emit pathsDropped(paths);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    previewFollowsWindowShown();
    // Once laid out, and again after the window manager has placed and sized the window.
    QTimer::singleShot(0, this, [this] { WriteWidgetMapIfAsked(*this); });
    QTimer::singleShot(500, this, [this] { WriteWidgetMapIfAsked(*this); });
    // firstShown runs once, after the show event has finished, and only if an activation was
    // pending.
    if (m_activationPending) {
        m_activationPending = false;
        QTimer::singleShot(0, this, &MainWindow::firstShown);
    }
}

void MainWindow::hideEvent(QHideEvent *event)
{
    QMainWindow::hideEvent(event);
    previewFollowsWindowShown();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The window manager's close (the title bar) arrives as a spontaneous event; the program's own
    // close() calls (tray "Exit", session end) do not.
    const auto source = event->spontaneous() ? WindowLifecycle::CloseSource::WindowManager
                                             : WindowLifecycle::CloseSource::Program;
    // With no decision function set, every close goes through.
    switch (m_closeDecision ? m_closeDecision(source) : WindowLifecycle::CloseAction::Close) {
    case WindowLifecycle::CloseAction::Minimise:
        // The ignored event keeps the window alive; it goes to the tray or the taskbar instead.
        event->ignore();
        minimizeApp();
        return;
    case WindowLifecycle::CloseAction::Stay:
        event->ignore();
        return;
    case WindowLifecycle::CloseAction::Close:
        break;
    }
    event->accept();
    // closed is emitted only for a close that was accepted.
    emit closed();
}

void MainWindow::activeToggled(bool active)
{
    emit captureActiveToggled(active);
    updateTrayTip();
}

void MainWindow::copyFocusedItem()
{
    // A negative id means no item has focus, and nothing is emitted.
    if (const int id = m_itemList->currentItemId(); id >= 0)
        emit copyRequested(id);
}

void MainWindow::saveLayoutClicked()
{
    try {
        // The status text changes only after a successful save; an IoError is shown as a message
        // instead.
        m_itemList->saveLayout();
        setStatusText(Translate(m_state, QStringLiteral("Data layout was saved")));
    } catch (const IoError &e) {
        m_state.prompts->showMessage(e.message());
    }
}

// The screen is grabbed before anything is shown; the area goes in as an image item and back on the
// clipboard, and the preview shows the current item in every case.
void MainWindow::addImageItem()
{
    try {
        AddScreenCaptureItem(m_state, DesktopScreenCaptureSteps(this));
    } catch (const IoError &e) {
        m_state.prompts->showMessage(e.message());
    }
    // The preview is refreshed whether the capture worked, failed or was cancelled.
    RefreshPreview();
}

void MainWindow::updateTrayTip()
{
    m_tray->showCaptureState(m_state, m_activeCheck->isChecked());
}

QString MainWindow::trayTip() const
{
    return m_tray->tip();
}

QIcon MainWindow::trayIcon() const
{
    return m_tray->icon();
}

void MainWindow::removeTrayIcon()
{
    m_tray->remove();
}

void MainWindow::trayClicked()
{
    // Example: visible but covered by another window, restore; visible and in front, minimise.
    if (!isVisible() || isMinimized() || IsWindowCovered())
        restoreFromTray();
    else
        minimizeApp();
}

void MainWindow::minimizeApp()
{
    // Minimising hides the window only when WindowLifecycle says so given whether a notification
    // area exists; otherwise it shows a normal taskbar minimise.
    if (WindowLifecycle::minimiseHidesWindow(TrayController::available()))
        hide();
    else
        showMinimized();
}

void MainWindow::restoreFromTray()
{
    // Only the minimised flag is cleared, so a maximised window comes back maximised.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        previewFollowsWindowShown();
    // A minimised program lives only in the notification area, when there is one.
    if (event->type() == QEvent::WindowStateChange && isMinimized()
        && WindowLifecycle::minimiseHidesWindow(TrayController::available()))
        QTimer::singleShot(0, this, [this] {
            if (isMinimized())
                hide();
        });
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // The status text can never widen the window past its width less StatusPanelMargin; the
    // maximum never goes below zero.
    m_statusText->setMaximumWidth(qMax(0, width() - StatusPanelMargin));
}
