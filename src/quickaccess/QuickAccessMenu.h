#pragma once
#include <QObject>
#include <QtGlobal>

#include <memory>

class IForegroundWindow;
class IKeySender;
class QAction;
class QMenu;
struct QuickAccessEntry;
struct SharedState;

// The hot-key menu: "Last Used", "Most Used" and "Favorites" submenus, a separator and "Cancel". It opens
// at the mouse cursor over whatever program is in front, without activating any window of ours, and takes
// the keyboard while open. Its submenus are rebuilt when it opens after a change (UpdateHKMenu). Choosing an
// entry copies that item back and pastes it into the window that was in front (CopyAndPaste).
class QuickAccessMenu final : public QObject
{
    Q_OBJECT
public:
    // keys and foreground may be null (no display): entries then only copy back.
    QuickAccessMenu(SharedState &state, IKeySender *keys, IForegroundWindow *foreground, QObject *parent = nullptr);
    ~QuickAccessMenu() override;

    // Opens the menu at the mouse cursor; does nothing while it is open.
    void popupAtCursor();
    // Rebuilds the submenus when UpdateHKMenu is set, and clears it. Runs whenever the menu is about to show.
    void rebuildIfNeeded();
    // Runs the entry of the item with that ID, as choosing it in the menu does.
    void choose(int itemId);

    QMenu *menu() const { return m_menu.get(); }
    QMenu *lastUsedMenu() const { return m_lastUsedMenu; }
    QMenu *mostUsedMenu() const { return m_mostUsedMenu; }
    QMenu *favoritesMenu() const { return m_favoritesMenu; }
    QAction *cancelAction() const { return m_cancelAction; }

private:
    void fill(QMenu *submenu, const QList<QuickAccessEntry> &entries);
    void translate();

    SharedState &m_state;
    IKeySender *m_keys;
    IForegroundWindow *m_foreground;
    std::unique_ptr<QMenu> m_menu;
    QMenu *m_lastUsedMenu = nullptr;
    QMenu *m_mostUsedMenu = nullptr;
    QMenu *m_favoritesMenu = nullptr;
    QAction *m_cancelAction = nullptr;
    quintptr m_previousWindow = 0; // the window in front when the menu opened
};
