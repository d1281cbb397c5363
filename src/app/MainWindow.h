#pragma once
#include <QMainWindow>
#include <QRect>

#include <memory>

class Application;
class CalendarView;
class IWindowStack;
class ItemFilterBox;
class ItemCommandsController;
class ItemListView;
class MainToolBar;
class PreviewController;
class PreviewPane;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QListWidget;
class QSplitter;
class QStatusBar;
class QToolButton;
class SettingsStore;
class TrayController;
class TypedTextItem;
struct SharedState;

// The main window: the toolbar band, the item list and the "Last copied" box above the splitter, the
// preview area below it and the status bar, plus the notification-area icon. It shows the shared state
// and forwards the person's actions to the application object.
class MainWindow final : public QMainWindow
{
    Q_OBJECT
public:
    // windowStack may be null (then the window never counts as covered).
    MainWindow(Application &app, SharedState &state, IWindowStack *windowStack, QWidget *parent = nullptr);
    ~MainWindow() override;

    // Height of the toolbar band, and how much narrower than the window the status text panel stays.
    static constexpr int ToolbarHeight = 41; // MainToolBar::Height
    static constexpr int StatusPanelMargin = 125;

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
    // The settings dialog, modal; afterwards the list, the preview and the application follow the settings.
    void openSettings();
    // The same on the e-mail page (the composer's "Email settings are missing").
    void openEmailSettings();
    // Rebuilds the focused item's preview, whatever was shown before.
    void RefreshPreview() { previewFocusedRow(true); }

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
    void activeToggled(bool active);
    void splitterMoved();
    void copyFocusedItem();
    void saveLayoutClicked();
    void addImageItem();
    void addTextItemToggled(bool down);
    void trayClicked();
    void updateTrayTip();
    void showLastCopied();
    void connectPreview();
    void openSettingsOn(int tab);
    void connectItemCommands();
    void connectFilterKeys();
    // Shows the focused item's preview; refresh: whatever was shown before (RefreshPreview).
    void previewFocusedRow(bool refresh = false);
    void previewFollowsWindowShown();

    Application &m_app;
    SharedState &m_state;
    IWindowStack *m_windowStack;
    std::unique_ptr<TrayController> m_tray;
    bool m_activationPending = true;

    MainToolBar *m_toolbar = nullptr;
    QToolButton *m_settingsButton = nullptr;
    QToolButton *m_copyButton = nullptr; // copy back of the focused item
    QToolButton *m_cardsButton = nullptr;      // table or cards
    QToolButton *m_saveLayoutButton = nullptr;
    ItemFilterBox *m_filterBox = nullptr;
    QToolButton *m_calendarButton = nullptr;
    CalendarView *m_calendar = nullptr; // only while the calendar button is down
    QToolButton *m_addImageButton = nullptr; // an image item from a screen area
    QToolButton *m_addTextItemButton = nullptr; // a toggle: the preview's editor as a typing area
    std::unique_ptr<TypedTextItem> m_typedText;
    QCheckBox *m_activeCheck = nullptr;
    QWidget *m_workArea = nullptr;
    QSplitter *m_splitter = nullptr;
    QWidget *m_listPanel = nullptr;
    QGroupBox *m_lastCopiedBox = nullptr;
    QListWidget *m_lastCopiedList = nullptr;
    ItemListView *m_itemList = nullptr;
    QFrame *m_previewPanel = nullptr;
    PreviewPane *m_previewPane = nullptr; // fills m_previewPanel
    std::unique_ptr<PreviewController> m_preview;
    ItemCommandsController *m_commands = nullptr; // delete, open/edit, save as, the item menu
    QStatusBar *m_statusBar = nullptr;
    QLabel *m_statusText = nullptr;
};
