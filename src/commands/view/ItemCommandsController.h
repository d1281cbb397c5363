#pragma once
#include "commands/ItemVersions.h"

#include <QElapsedTimer>
#include <QModelIndex>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class FacebookSharing;
class ICommandDialogs;
class IHttpClient;
class IDesktopLauncher;
class ItemMenu;
class QAction;
class PreviewTextViewer;
class QAbstractItemView;
class QPoint;
class QToolButton;
struct ItemRecord;
struct SharedState;

// The item commands as the main window offers them: the toolbar buttons Delete Selected, Open/Edit Content
// (a toggle: down while a text is edited in the preview) and Save Item As, the item menu on a right click,
// the Delete key, the key of Set/Cancel A Reminder, a double-click (with "DoubleClickOption" 1), clicks on Favorite and Protected cells and
// the Group cell's editor. It works on the item list's view through the main window's hooks and runs the
// rules of the commands module; it emits itemsChanged after every change the quick-access lists show.
class ItemCommandsController final : public QObject
{
    Q_OBJECT
public:
    struct Hooks
    {
        std::function<int(const QModelIndex &)> storedRowOf; // the record of a view row; -1 for a group row
        std::function<void(bool rebuild)> showPreview;       // previews the focused row (rebuild: always)
        std::function<void()> resetPreview;
        std::function<void()> forgetPreviewedRow;             // the next preview of any row is a rebuild
        std::function<void()> focusFirstRecord;
        std::function<void()> copyFocused;                    // copy back of the focused item
        std::function<void(int id)> toggleReminder;           // sets or cancels the item's reminder
    };
    // Grid columns whose cells toggle a mark or edit the group.
    struct Columns
    {
        int protectedColumn = -1;
        int favoriteColumn = -1;
        int groupColumn = -1;
    };

    // launcher may be null (nothing is opened then). The buttons are made here; the window places them.
    ItemCommandsController(SharedState &state, IDesktopLauncher *launcher, QAbstractItemView *view,
                           PreviewTextViewer *viewer, QWidget *owner, Hooks hooks, Columns columns);
    ~ItemCommandsController() override;

    QToolButton *deleteButton() const { return m_deleteButton; }
    QToolButton *editOpenButton() const { return m_editOpenButton; }
    QToolButton *saveAsButton() const { return m_saveAsButton; }
    ItemMenu *menu() const { return m_menu; }
    // The view whose selection the commands act on: the grid, or the card view while it is shown (the
    // grid's own keys, cells and menu stay connected).
    void setSelectionView(QAbstractItemView *view);
    QAbstractItemView *selectionView() const;
    // Makes "Share on Facebook" work through this client (null: it stays disabled with its reason).
    void setHttpClient(IHttpClient *http);
    FacebookSharing *facebookSharing() const { return m_facebook; }
    // "Share on Facebook" for the focused item.
    void shareOnFacebook();
    // Tests answer the dialogs themselves.
    void setDialogs(ICommandDialogs *dialogs);
    bool editing() const { return m_editingId >= 0; }

    // --- the commands
    void deleteSelected();
    void saveAs();
    // Open/Edit Content, as a click on the toggle button does.
    void editOpenContent();
    // Opens the item menu at a global position for the selection (nothing without one).
    void openItemMenu(const QPoint &globalPos);
    // Sets the item menu up for the selection without showing it; false without a selection.
    bool prepareMenu();
    void setGroupOfSelection(const QString &group, bool newGroup);
    void newGroup();
    void protectSelection(bool isProtected);
    // Sets or cancels the focused item's reminder once the current event is handled (the menu closed), as a
    // click on its Reminder cell does.
    void toggleReminderOfFocused();
    void openVersion(const ItemVersion &version);
    // The selection's records, by stored row, in view order (group rows as -1).
    // The IDs of the selected items in the order the view shows them; a group row as GroupRow.
    QList<int> selectedItemIds() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // Items were changed, added or deleted by a command: the quick-access lists follow.
    void itemsChanged();

private:
    void editOpenToggled(bool down);
    void startEditing(const ItemRecord &item);
    void finishEditing();
    void saveEdit(int id, bool rich, const QString &text, const QByteArray &rtf, bool modified);
    void dropEditing();
    void cellClicked(const QModelIndex &index);
    void focusedRowChanged();
    void doubleClicked();
    int focusedStoredRow() const;
    const ItemRecord *focusedRecord() const;
    void run(const std::function<void()> &command);
    void changed();

    SharedState &m_state;
    IDesktopLauncher *m_launcher;
    QPointer<QAbstractItemView> m_view;
    QPointer<QAbstractItemView> m_selectionView;
    QPointer<PreviewTextViewer> m_viewer;
    Hooks m_hooks;
    Columns m_columns;
    std::unique_ptr<ICommandDialogs> m_ownDialogs;
    ICommandDialogs *m_dialogs = nullptr;
    QToolButton *m_deleteButton = nullptr;
    QToolButton *m_editOpenButton = nullptr;
    QToolButton *m_saveAsButton = nullptr;
    ItemMenu *m_menu = nullptr;
    FacebookSharing *m_facebook = nullptr;
    QAction *m_reminderKey = nullptr; // Set/Cancel A Reminder's key on the lists
    int m_editingId = -1; // the item whose text is being edited, or -1
    bool m_editingRich = false;
    // The edit that the last press on the list ended: a double-click (with "DoubleClickOption" 1) that
    // follows on the same item saves it, as a second press of the button would.
    struct EndedEdit
    {
        int id = -1;
        bool rich = false;
        QString text;
        QByteArray rtf;
        bool modified = false;
        QElapsedTimer since;
    };
    EndedEdit m_endedEdit;
};
