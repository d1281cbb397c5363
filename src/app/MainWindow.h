#pragma once
#include "WindowLifecycle.h"

#include <QMainWindow>
#include <QRect>

#include <functional>
#include <memory>

class CalendarView;
class IDesktopLauncher;
class IHttpClient;
class IWindowStack;
class ItemFilterBox;
class ItemCommandsController;
class ItemListView;
class LastCopiedBox;
class MainToolBar;
class PreviewPane;
class PreviewWiring;
class QCheckBox;
class QFrame;
class QLabel;
class QSplitter;
class QStatusBar;
class SettingsStore;
class TrayController;
struct SharedState;

// The main window: the toolbar band, the item list and the "Last copied" box above the splitter, the
// preview area below it and the status bar, plus the notification-area icon. It builds the widgets, shows
// the shared state and emits the person's actions; the application object acts on them.
class MainWindow final : public QMainWindow
{
    Q_OBJECT
public:
    // launcher opens files and addresses for the item commands; it and windowStack may be null (then the
    // window never counts as covered).
    MainWindow(SharedState &state, IDesktopLauncher *launcher, IHttpClient *http, IWindowStack *windowStack,
               QWidget *parent = nullptr);
    ~MainWindow() override;

    // Height of the toolbar band, and how much narrower than the window the status text panel stays.
    static constexpr int ToolbarHeight = 41; // MainToolBar::Height
    static constexpr int StatusPanelMargin = 125;

    // What a close request leads to; without an answer the window closes.
    using CloseDecision = std::function<WindowLifecycle::CloseAction(WindowLifecycle::CloseSource)>;
    void setCloseDecision(CloseDecision decide) { m_closeDecision = std::move(decide); }

    // --- start-up, in this order
    // The saved "Application Position" on the primary screen.
    void restorePosition(const SettingsStore &store);
    // The splitter, the "Active" switch and the notification-area icon as the settings have them.
    void showStartSettings(const SettingsStore &store, bool captureActive);
    // The chosen language, the first record focused, the "Last Used" column's format.
    void finishStart(const SettingsStore &store, const QString &settingsFolder);
    // The chosen language on this window, its menus and the item list (again after each choice).
    void applyLanguage(const SettingsStore &store, const QString &settingsFolder);
    void applyLanguage();
    // After the settings dialog: the list's date format and the preview's text size as the settings say.
    void followSettings(const SettingsStore &store);

    // --- what the application asks of its window
    void setStatusText(const QString &text);
    void minimizeApp();
    // Back from the notification area or the task bar, raised and active.
    void restoreFromTray();
    void removeTrayIcon();
    // The notification icon's tip and icon as shown now.
    QString trayTip() const;
    QIcon trayIcon() const;
    // The frame's top-left and the client area's size, as "Application Position" keeps them.
    QRect savedBounds() const { return QRect(pos(), size()); }
    bool IsWindowCovered() const;
    void FocusFirstRecord();
    // Makes the first selected item the current one and previews it, forgetting the row previewed so that
    // the next focus change rebuilds the preview; false when nothing is selected.
    bool focusFirstSelectedItem();
    // The list row the preview pane shows, -1 when none.
    int previewedRow() const;
    // "Show/Hide calendar": the calendar in place of the list and the preview, or back.
    void showCalendar(bool shown);
    CalendarView *calendar() const { return m_calendar; }
    // An item chosen in the reminder window: the list and the preview come back to show it.
    void showReminderItem();
    // Rebuilds the focused item's preview, whatever was shown before.
    void RefreshPreview();

signals:
    // The "Active" switch was clicked.
    void captureActiveToggled(bool active);
    // The splitter was released with the list panel this high.
    void listHeightChanged(int height);
    // Copy back of the item with that ID (the copy button, Enter, a double-click).
    void copyRequested(int itemId);
    // The Reminder cell or "Set/Cancel A Reminder" of the item with that ID.
    void reminderToggleRequested(int itemId);
    // Files and folders dropped on the window.
    void pathsDropped(const QStringList &paths);
    // The settings dialog on a page (SettingsTab).
    void settingsRequested(int tab);
    // "Update" and "Site" in the notification icon's menu.
    void updateRequested();
    void siteRequested();
    // "Show sidebar" in the notification icon's menu.
    void sidebarToggled(bool shown);
    // The "Comments and questions" link.
    void commentsRequested();
    // The window was shown for the first time.
    void firstShown();
    // The window has closed for good.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void buildWidgets();
    void buildTray();
    void activeToggled(bool active);
    void copyFocusedItem();
    void saveLayoutClicked();
    void addImageItem();
    void trayClicked();
    void updateTrayTip();
    void previewFollowsWindowShown();

    SharedState &m_state;
    IDesktopLauncher *m_launcher;
    IHttpClient *m_http; // the item menu's sharing; may be null
    IWindowStack *m_windowStack;
    CloseDecision m_closeDecision;
    std::unique_ptr<TrayController> m_tray;
    bool m_activationPending = true;

    MainToolBar *m_toolbar = nullptr;
    ItemFilterBox *m_filterBox = nullptr;
    CalendarView *m_calendar = nullptr; // only while the calendar button is down
    QCheckBox *m_activeCheck = nullptr;
    QWidget *m_workArea = nullptr;
    QSplitter *m_splitter = nullptr;
    QWidget *m_listPanel = nullptr;
    LastCopiedBox *m_lastCopiedBox = nullptr;
    ItemListView *m_itemList = nullptr;
    QFrame *m_previewPanel = nullptr;
    PreviewPane *m_previewPane = nullptr; // fills m_previewPanel
    std::unique_ptr<PreviewWiring> m_preview;
    ItemCommandsController *m_commands = nullptr; // delete, open/edit, save as, the item menu
    QStatusBar *m_statusBar = nullptr;
    QLabel *m_statusText = nullptr;
};
