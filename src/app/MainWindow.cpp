#include "MainWindow.h"

#include "Application.h"
#include "CaptureForm.h"
#include "FileDrops.h"
#include "LanguageChooser.h"
#include "MainToolBar.h"
#include "ScreenCaptureItem.h"
#include "ProgramUpdates.h"
#include "TrayController.h"
#include "TypedTextItem.h"
#include "WidgetMap.h"
#include "WindowCover.h"
#include "WindowLifecycle.h"
#include "WindowPosition.h"
#include "core/SharedState.h"
#include "core/Errors.h"
#include "core/Version.h"
#include "core/repository/Repository.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/Translation.h"
#include "commands/view/ItemCommandsController.h"
#include "commands/view/ItemMenu.h"
#include "items/Glyphs.h"
#include "items/ItemFilterBox.h"
#include "items/ItemListProxy.h"
#include "items/ItemListView.h"
#include "items/ItemTableModel.h"
#include "items/TranslateForm.h"
#include "preview/PreviewController.h"
#include "preview/view/PreviewPane.h"
#include "reminders/CalendarView.h"
#include "settings/SettingsDialog.h"
#include "errors/SupportAddress.h"
#include "preview/view/PreviewTextViewer.h"

#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
// A widget's object name is the name of the member that holds it.
template <typename W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}
}

MainWindow::MainWindow(Application &app, SharedState &state, IWindowStack *windowStack, QWidget *parent)
    : QMainWindow(parent), m_app(app), m_state(state), m_windowStack(windowStack)
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Hoardly " HOARDLY_VERSION));
    setWindowIcon(Glyphs::application());
    buildWidgets();
    resize(853, 662);

    connect(m_activeCheck, &QCheckBox::clicked, this, &MainWindow::activeToggled);
    connect(m_splitter, &QSplitter::splitterMoved, this, &MainWindow::splitterMoved);
    // Copy back of the focused item: the toolbar button, Enter in the item list, a double-click on an item.
    connect(m_copyButton, &QToolButton::clicked, this, &MainWindow::copyFocusedItem);
    connect(m_addImageButton, &QToolButton::clicked, this, &MainWindow::addImageItem);
    connect(m_addTextItemButton, &QToolButton::toggled, this, &MainWindow::addTextItemToggled);
    connect(m_settingsButton, &QToolButton::clicked, this, &MainWindow::openSettings);
    connect(m_itemList, &ItemListView::copyRequested, this, &MainWindow::copyFocusedItem);
    connect(m_itemList, &ItemListView::itemDoubleClicked, this, [this] {
        if (m_state.settings && Read(m_state.store(), Keys::DoubleClickOption) == 0)
            copyFocusedItem();
    });
    connect(&m_state.items, &ItemTable::lastCopiedChanged, this, &MainWindow::showLastCopied);
    connectPreview();
    connectItemCommands();
    connectFilterKeys();
    // A click on a Reminder cell sets or cancels the reminder once the click has been handled.
    connect(m_itemList->grid(), &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (index.column() == ItemTableModel::ColWithReminder)
            if (const int row = m_itemList->proxy()->storedRowAt(index); row >= 0)
                QTimer::singleShot(0, &m_app, [this, row] { m_app.toggleReminder(row); });
    });
    connect(m_calendarButton, &QToolButton::toggled, this, &MainWindow::showCalendar);
    // The calendar and the cards both take the list's place: one at a time.
    connect(m_cardsButton, &QToolButton::toggled, m_calendarButton, [this](bool cards) { m_calendarButton->setEnabled(!cards); });

    m_tray = std::make_unique<TrayController>();
    connect(m_tray.get(), &TrayController::leftClicked, this, &MainWindow::trayClicked);
    connect(m_tray.get(), &TrayController::exitChosen, this, &MainWindow::close);
    connect(m_tray.get(), &TrayController::settingsChosen, this, &MainWindow::openSettings);
    connect(m_tray.get(), &TrayController::updateChosen, this, [this] { if (m_app.updates()) m_app.updates()->updateChosen(); });
    connect(m_tray.get(), &TrayController::siteChosen, this, [this] { if (m_app.updates()) m_app.updates()->openSite(); });
    connect(m_tray.get(), &TrayController::showWindowChosen, this, &MainWindow::restoreFromTray);
    // However "Active" changes (its box, the preview's offer to switch capture on), the tray follows.
    connect(m_activeCheck, &QCheckBox::toggled, this, &MainWindow::updateTrayTip);
    // "Show sidebar" shows and hides the sidebar; its check mark follows the setting each time the menu opens.
    connect(m_tray.get(), &TrayController::showSidebarChosen, this, [this](bool checked) { m_app.showSidebar(checked); });
    connect(m_tray->menu(), &QMenu::aboutToShow, this, [this] {
        if (m_state.settings)
            m_tray->showSidebarAction()->setChecked(Read(m_state.store(), Keys::ShowSidebar));
    });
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
    m_settingsButton = m_toolbar->settingsButton();
    m_copyButton = m_toolbar->copyButton();
    m_addTextItemButton = m_toolbar->addTextItemButton();
    m_addImageButton = m_toolbar->addImageButton();
    m_calendarButton = m_toolbar->calendarButton();
    m_cardsButton = m_toolbar->cardsButton();
    m_saveLayoutButton = m_toolbar->saveLayoutButton();
    m_activeCheck = m_toolbar->activeCheck();
    connect(m_toolbar, &MainToolBar::commentsRequested, this, [this] {
        WriteToSupport(
            SupportAddress(m_state.store()), m_app.launcher(), *m_state.prompts,
            [this](const QString &text) { return Translate(m_state, text); },
            [](const QString &address) { QGuiApplication::clipboard()->setText(address); });
    });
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
    m_lastCopiedBox = named(new QGroupBox(QStringLiteral("Last copied:"), m_listPanel), "m_lastCopiedBox");
    auto *lastCopiedLayout = new QVBoxLayout(m_lastCopiedBox);
    lastCopiedLayout->setContentsMargins(4, 4, 4, 4);
    m_lastCopiedList = named(new QListWidget(m_lastCopiedBox), "m_lastCopiedList");
    m_lastCopiedList->setFixedWidth(100);
    m_lastCopiedList->setViewMode(QListView::IconMode);
    m_lastCopiedList->setIconSize(QSize(32, 32));
    m_lastCopiedList->setWordWrap(true);
    // One entry: the kind icon above its caption, both within the box's width.
    m_lastCopiedList->setGridSize(QSize(90, 72));
    m_lastCopiedList->setTextElideMode(Qt::ElideRight);
    m_lastCopiedList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_lastCopiedList->setFlow(QListView::TopToBottom);
    m_lastCopiedList->setMovement(QListView::Static);
    m_lastCopiedList->setSelectionMode(QAbstractItemView::NoSelection);
    m_lastCopiedList->setFocusPolicy(Qt::NoFocus);
    lastCopiedLayout->addWidget(m_lastCopiedList);
    listLayout->addWidget(m_lastCopiedBox);

    m_itemList = named(new ItemListView(m_state, m_listPanel), "m_itemList");
    listLayout->addWidget(m_itemList, 1);
    m_filterBox = new ItemFilterBox(*m_itemList, m_toolbar);
    m_toolbar->placeFilterBox(m_filterBox);
    connect(m_cardsButton, &QToolButton::toggled, m_itemList, &ItemListView::setCardsShown);
    connect(m_saveLayoutButton, &QToolButton::clicked, this, &MainWindow::saveLayoutClicked);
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
    m_splitter->setStretchFactor(1, 1);
    column->addWidget(m_workArea, 1);
    setCentralWidget(central);

    m_statusBar = named(new QStatusBar(this), "m_statusBar");
    m_statusBar->setStyleSheet(QStringLiteral("QStatusBar::item { border: none; }"));
    m_statusText = named(new QLabel(m_statusBar), "m_statusText");
    // The status text follows the window's width (see resizeEvent) and never holds the window wider.
    m_statusText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_statusBar->addWidget(m_statusText, 1);
    AddLanguageChooser(m_statusBar, m_state, [this] { applyLanguage(); });
    setStatusBar(m_statusBar);
}

void MainWindow::restorePosition(const SettingsStore &store)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QSize screenSize = screen ? screen->geometry().size() : QSize(1000, 700);
    const WindowPlacement placement = RestoreWindowPosition(store, savedBounds(), screenSize);
    resize(placement.bounds.size());
    move(placement.bounds.topLeft());
    if (placement.maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void MainWindow::showStartSettings(const SettingsStore &store, bool captureActive)
{
    const int splitterTotal = qMax(m_splitter->height(), height());
    // Until the person moves the splitter, the list takes half the window.
    const bool moved = store.hasKey(QLatin1String(Keys::MainSplitter.section), QLatin1String(Keys::MainSplitter.key));
    const int listHeight = moved ? Read(store, Keys::MainSplitter) : splitterTotal / 2;
    m_splitter->setSizes({listHeight, splitterTotal - listHeight});
    m_activeCheck->setChecked(captureActive);
    updateTrayTip();
    m_tray->show();
}

void MainWindow::finishStart(const SettingsStore &store, const QString &settingsFolder)
{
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

bool MainWindow::IsWindowCovered() const
{
    if (!m_windowStack || !isVisible())
        return false;
    return ::IsWindowCovered(frameGeometry(), m_windowStack->windowsTopDown(quintptr(winId())));
}

void MainWindow::FocusFirstRecord()
{
    // The new focus rebuilds the preview; when the focused row stays the same, it is rebuilt here.
    m_preview->forgetShownRow();
    m_itemList->FocusFirstRecord();
    if (m_preview->shownRow() == -1)
        previewFocusedRow(true);
}

int MainWindow::previewedRow() const
{
    return m_preview->shownRow();
}

bool MainWindow::focusFirstSelectedItem()
{
    if (!m_itemList->focusFirstSelectedRow())
        return false;
    previewFocusedRow();
    m_preview->forgetShownRow();
    return true;
}

void MainWindow::openSettings()
{
    openSettingsOn(int(SettingsTab::General));
}

void MainWindow::openEmailSettings()
{
    openSettingsOn(int(SettingsTab::EmailFacebook));
}

void MainWindow::openSettingsOn(int tab)
{
    if (!m_state.settings)
        return;
    bool accepted = false, changedWorkingFolder = false, changeHotKey = false;
    {
        SettingsDialog dialog(m_state, m_app.settingsDialogServices(), this);
        dialog.showTab(SettingsTab(tab));
        accepted = dialog.exec() == QDialog::Accepted;
        changedWorkingFolder = dialog.changedWorkingFolder();
        changeHotKey = dialog.changeHotKey();
    }
    const SettingsStore &store = m_state.store();
    if (accepted)
        m_itemList->setLastUsedFormat(Read(store, Keys::DateFormat), Read(store, Keys::TimeFormat));
    m_app.settingsDialogClosed(accepted, changedWorkingFolder, changeHotKey);
    if (m_state.settings)
        m_previewPane->setTextSize(Read(m_state.store(), Keys::ClippedTextSize));
}

// The preview pane follows the focused row of the item list: a click, the arrow keys, a new item.
void MainWindow::connectPreview()
{
    m_preview = std::make_unique<PreviewController>(m_state, *m_previewPane);
    m_previewPane->setEmailSettingsOpener([this] { openEmailSettings(); });
    // Previews start when the window is first shown.
    m_preview->setWindowShown(false);
    // The pane's buttons (a link's "Open page") are where the widget map says once they are shown.
    connect(m_previewPane, &QStackedWidget::currentChanged, this,
            [this] { QTimer::singleShot(0, this, [this] { WriteWidgetMapIfAsked(*this); }); });
    m_typedText = std::make_unique<TypedTextItem>(m_state, *m_previewPane->textViewer());
    connect(m_itemList, &ItemListView::currentItemChanged, this, [this] {
        previewFocusedRow();
        // Another item's preview ends the typing: the button comes up without copying anything.
        if (m_addTextItemButton->isChecked()) {
            const QSignalBlocker quiet(m_addTextItemButton);
            m_addTextItemButton->setChecked(false);
            m_typedText->cancel();
        }
    });
    connect(m_itemList, &ItemListView::itemClicked, this, [this] { previewFocusedRow(); });
    // A record the list brought into sight at the table's request is previewed anew, also when it is the
    // row shown already.
    connect(m_itemList, &ItemListView::aboutToShowRequestedItem, this, [this] { m_preview->forgetShownRow(); });
    connect(m_itemList, &ItemListView::requestedItemShown, this, [this] { previewFocusedRow(); });
}

// Nothing is previewed while the window cannot be seen (hidden in the notification area or minimised): a
// capture focuses every new item, and its preview could open files or run the office converter for
// nobody. The focused item is previewed when the window comes back.
void MainWindow::previewFollowsWindowShown()
{
    if (m_preview->setWindowShown(isVisible() && !isMinimized()))
        previewFocusedRow(true);
}

// The item commands act on the item list's selection; their buttons sit around the copy button.
void MainWindow::connectItemCommands()
{
    ItemCommandsController::Hooks hooks;
    // The list shows the item table through its proxy; group rows are no item.
    hooks.storedRowOf = [this](const QModelIndex &index) { return m_itemList->proxy()->storedRowAt(index); };
    hooks.showPreview = [this](bool rebuild) { previewFocusedRow(rebuild); };
    hooks.resetPreview = [this] { m_preview->ResetPreview(); };
    hooks.forgetPreviewedRow = [this] { m_preview->forgetShownRow(); };
    hooks.focusFirstRecord = [this] { FocusFirstRecord(); };
    hooks.copyFocused = [this] { copyFocusedItem(); };
    hooks.toggleReminder = [this](int storedRow) { m_app.toggleReminder(storedRow); };
    const ItemCommandsController::Columns columns{ItemTableModel::ColProtected, ItemTableModel::ColFavorite,
                                                  ItemTableModel::ColGroup};
    m_commands = new ItemCommandsController(m_state, m_app.launcher(), m_itemList->grid(), m_previewPane->textViewer(),
                                            this, hooks, columns);
    m_commands->setHttpClient(m_app.http());
    // An item edited in the preview keeps the list's focus when a capture asks to show its new item.
    m_itemList->setInPlaceEditCheck([this] { return m_commands->editing(); });
    m_toolbar->placeCommandButtons(m_commands->deleteButton(), m_commands->editOpenButton(), m_commands->saveAsButton());
    connect(m_commands, &ItemCommandsController::itemsChanged, this, [this] { m_app.refreshSidebarLists(); });
    // In the card view the commands act on the cards' selection: its menu and Delete key come from the list.
    connect(m_itemList, &ItemListView::cardsShownChanged, m_commands, [this](bool cards) {
        m_commands->setSelectionView(cards ? static_cast<QAbstractItemView *>(m_itemList->cards()) : m_itemList->grid());
    });
    connect(m_itemList, &ItemListView::contextMenuRequested, m_commands, [this](const QPoint &globalPos) {
        if (m_itemList->cardsShown())
            m_commands->openItemMenu(globalPos);
    });
    connect(m_itemList, &ItemListView::deleteRequested, m_commands, [this] {
        if (m_itemList->cardsShown())
            m_commands->deleteSelected();
    });
    ItemMenu *menu = m_commands->menu();
    menu->setLayoutEntriesShown(true);
    connect(menu->saveLayoutAction(), &QAction::triggered, this, &MainWindow::saveLayoutClicked);
    connect(menu->defaultLayoutAction(), &QAction::triggered, m_itemList, &ItemListView::useDefaultLayout);
}

// Finding an item with the keyboard: Ctrl+F or a letter typed in the list goes to the filter box, Down
// back into the list, Enter copies the focused item back, Esc empties the filter and then hides the window.
void MainWindow::connectFilterKeys()
{
    auto *find = new QShortcut(QKeySequence::Find, this);
    find->setObjectName(QStringLiteral("m_findShortcut"));
    connect(find, &QShortcut::activated, m_filterBox, &ItemFilterBox::focusFilter);
    connect(m_filterBox, &ItemFilterBox::copyRequested, this, &MainWindow::copyFocusedItem);
    connect(m_filterBox, &ItemFilterBox::hideRequested, this, &MainWindow::minimizeApp);
    connect(m_itemList, &ItemListView::escapePressed, this, [this] {
        if (!m_filterBox->clearIfAny())
            minimizeApp();
    });
    // Tab: filter, list, preview.
    setTabOrder(m_filterBox->edit(), m_itemList->grid());
    setTabOrder(m_itemList->grid(), m_itemList->cards());
    setTabOrder(m_itemList->cards(), m_previewPane->textViewer());
}

void MainWindow::previewFocusedRow(bool refresh)
{
    // A group row shows nothing.
    if (m_itemList->currentIsGroupRow()) {
        m_preview->ResetPreview();
        return;
    }
    const int row = m_itemList->currentStoredRow();
    const ItemRecord *item = row >= 0 ? &m_state.items.storedRecord(row) : nullptr;
    try {
        if (refresh)
            m_preview->RefreshPreview(row, item);
        else
            m_preview->ShowItemPreview(row, item);
    } catch (const IoError &e) {
        m_state.prompts->showMessage(e.message());
    }
}

void MainWindow::showCalendar(bool shown)
{
    if (m_calendarButton->isChecked() != shown) {
        m_calendarButton->setChecked(shown); // comes back here through toggled
        return;
    }
    if (shown && !m_calendar) {
        m_workArea->hide();
        m_calendar = named(new CalendarView(m_state, centralWidget()), "m_calendar");
        static_cast<QBoxLayout *>(centralWidget()->layout())->addWidget(m_calendar, 1);
        m_calendar->show();
    } else if (!shown && m_calendar) {
        delete m_calendar;
        m_calendar = nullptr;
        m_workArea->show();
    }
    // No cards while the calendar shows.
    m_cardsButton->setEnabled(!shown);
}

void MainWindow::showReminderItem()
{
    showCalendar(false);
    restoreFromTray();
}

void MainWindow::setStatusText(const QString &text)
{
    m_statusText->setText(text);
}

void MainWindow::showLastCopied()
{
    m_lastCopiedList->clear();
    const std::optional<ItemTable::LastCopied> &last = m_state.items.lastCopied();
    if (!last)
        return;
    auto *entry = new QListWidgetItem(m_state.itemIcons.icon(last->contentType), last->caption, m_lastCopiedList);
    entry->setToolTip(last->caption);
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (!DroppedPaths(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    const QStringList paths = DroppedPaths(event->mimeData());
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    m_app.storeDroppedPaths(paths);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    previewFollowsWindowShown();
    // Once laid out, and again after the window manager has placed and sized the window.
    QTimer::singleShot(0, this, [this] { WriteWidgetMapIfAsked(*this); });
    QTimer::singleShot(500, this, [this] { WriteWidgetMapIfAsked(*this); });
    if (m_activationPending) {
        m_activationPending = false;
        QTimer::singleShot(0, &m_app, &Application::firstActivation);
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
    switch (m_app.closeRequested(source)) {
    case WindowLifecycle::CloseAction::Minimise:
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
    m_app.shutdown();
}

void MainWindow::activeToggled(bool active)
{
    m_app.setCaptureActive(active);
    updateTrayTip();
}

void MainWindow::splitterMoved()
{
    m_app.storeSplitterHeight(m_listPanel->height());
}

void MainWindow::copyFocusedItem()
{
    const int row = m_itemList->currentStoredRow();
    if (row >= 0)
        m_app.copyToClipboard(row);
}

void MainWindow::saveLayoutClicked()
{
    try {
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
    ScreenCaptureSteps steps;
    steps.grabScreen = [] {
        QScreen *screen = QGuiApplication::primaryScreen();
        return screen ? screen->grabWindow(0).toImage() : QImage();
    };
    steps.pickArea = [this](const QImage &picture) { return CaptureForm::Execute(picture, this); };
    try {
        AddScreenCaptureItem(m_state, steps);
    } catch (const IoError &e) {
        m_state.prompts->showMessage(e.message());
    }
    RefreshPreview();
}

void MainWindow::addTextItemToggled(bool down)
{
    // The text viewer keeps its text through the reset; beginning clears it.
    m_preview->ResetPreview();
    if (down) {
        m_previewPane->setCurrentWidget(m_previewPane->textViewer());
        m_typedText->begin();
    } else if (m_typedText->finish() == TypedTextItem::Finish::Empty) {
        RefreshPreview();
    }
}

void MainWindow::updateTrayTip()
{
    m_tray->setCaptureActive(m_activeCheck->isChecked());
    if (!RepositoryWritable(m_state))
        m_tray->setTip(RepositoryUnavailableText(m_state));
    else
        m_tray->setTip(Translate(m_state, m_activeCheck->isChecked() ? QStringLiteral("Active") : QStringLiteral("Inactive")));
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
    if (!isVisible() || isMinimized() || IsWindowCovered())
        restoreFromTray();
    else
        minimizeApp();
}

void MainWindow::minimizeApp()
{
    if (WindowLifecycle::minimiseHidesWindow(TrayController::available()))
        hide();
    else
        showMinimized();
}

void MainWindow::restoreFromTray()
{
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
    m_statusText->setMaximumWidth(qMax(0, width() - StatusPanelMargin));
}
