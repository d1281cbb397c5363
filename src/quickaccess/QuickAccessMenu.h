#pragma once
#include <QObject>
#include <QtGlobal>

#include <memory>

class QuickAccessListsWatch;
class IForegroundWindow;
class IKeySender;
class QAction;
class QKeyEvent;
class QMenu;
struct QuickAccessEntry;
struct SharedState;

// The hot-key menu: on top a search line and up to ten items numbered 1..9 and 0 (the last used ones, or
// after typing the matches of the search), then "Last Used", "Most Used" and "Favorites" submenus, a
// separator and "Cancel". It opens at the mouse cursor over whatever program is in front, without
// activating any window of ours, and takes the keyboard while open: letters and other characters go into
// the search, Backspace takes one back, Esc clears it (and closes the menu when it is empty), a digit
// chooses its numbered item and Enter the highlighted one (the first match after typing). The submenus are
// rebuilt when the menu opens after a change (the table's change signal, or a change of the settings); the numbered items at every opening and every
// change of the search. Choosing an entry copies that item back and pastes it into the window that was in
// front (CopyAndPaste).
class QuickAccessMenu final : public QObject
{
    Q_OBJECT
public:
    // keys and foreground may be null (no display): entries then only copy back.
    QuickAccessMenu(SharedState &state, IKeySender *keys, IForegroundWindow *foreground, QObject *parent = nullptr);
    ~QuickAccessMenu() override;

    // Opens the menu at the mouse cursor; does nothing while it is open.
    void popupAtCursor();
    // Rebuilds the submenus when the items or the settings changed since the last build. Runs whenever the
    // menu is about to show.
    void rebuildIfNeeded();
    // The settings that shape the submenus changed: they are rebuilt at the next opening.
    void settingsChanged();
    // Whether the next opening rebuilds the submenus.
    bool listsStale() const;
    // Runs the entry of the item with that ID, as choosing it in the menu does.
    void choose(int itemId);

    QMenu *menu() const { return m_menu.get(); }
    QMenu *lastUsedMenu() const { return m_lastUsedMenu; }
    QMenu *mostUsedMenu() const { return m_mostUsedMenu; }
    QMenu *favoritesMenu() const { return m_favoritesMenu; }
    QAction *cancelAction() const { return m_cancelAction; }
    // The search line and the numbered items (hidden ones are unused).
    QAction *searchAction() const { return m_searchAction; }
    QList<QAction *> matchActions() const { return m_matchActions; }
    QString searchText() const { return m_searchText; }
    // Replaces the search and shows its matches, as typing does.
    void setSearchText(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fill(QMenu *submenu, const QList<QuickAccessEntry> &entries);
    void translate();
    void showMatches();
    // Closes the menu and pastes the item once the menu has let go of the keyboard.
    void chooseLater(int itemId);
    bool searchKey(const QKeyEvent &key);

    SharedState &m_state;
    QuickAccessListsWatch *m_lists = nullptr;
    IKeySender *m_keys;
    IForegroundWindow *m_foreground;
    std::unique_ptr<QMenu> m_menu;
    QMenu *m_lastUsedMenu = nullptr;
    QMenu *m_mostUsedMenu = nullptr;
    QMenu *m_favoritesMenu = nullptr;
    QAction *m_cancelAction = nullptr;
    QAction *m_searchAction = nullptr;
    QList<QAction *> m_matchActions; // always QuickAccessSearch::MaxMatches, the unused ones hidden
    QString m_searchText;
    quintptr m_previousWindow = 0; // the window in front when the menu opened
};
