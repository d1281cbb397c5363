#include "QuickAccessMenu.h"

#include "CopyAndPaste.h"
#include "QuickAccessLists.h"

#include "core/Errors.h"
#include "core/SharedState.h"
#include "core/settings/Translation.h"
#include "platform/ForegroundWindow.h"

#include <QCursor>
#include <QHash>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QTimer>

QuickAccessMenu::QuickAccessMenu(SharedState &state, IKeySender *keys, IForegroundWindow *foreground, QObject *parent)
    : QObject(parent), m_state(state), m_keys(keys), m_foreground(foreground), m_menu(std::make_unique<QMenu>())
{
    m_menu->setObjectName(QStringLiteral("m_quickAccessMenu"));
    m_menu->setToolTipsVisible(true);
    m_lastUsedMenu = m_menu->addMenu(QString());
    m_lastUsedMenu->setObjectName(QStringLiteral("m_lastUsedMenu"));
    m_mostUsedMenu = m_menu->addMenu(QString());
    m_mostUsedMenu->setObjectName(QStringLiteral("m_mostUsedMenu"));
    m_favoritesMenu = m_menu->addMenu(QString());
    m_favoritesMenu->setObjectName(QStringLiteral("m_favoritesMenu"));
    for (QMenu *submenu : {m_lastUsedMenu, m_mostUsedMenu, m_favoritesMenu})
        submenu->setToolTipsVisible(true);
    m_menu->addSeparator();
    // "Cancel" only closes the menu, as any other way of leaving it does.
    m_cancelAction = m_menu->addAction(QString());
    m_cancelAction->setObjectName(QStringLiteral("m_cancelAction"));
    translate();
    connect(m_menu.get(), &QMenu::aboutToShow, this, &QuickAccessMenu::rebuildIfNeeded);
}

QuickAccessMenu::~QuickAccessMenu() = default;

void QuickAccessMenu::translate()
{
    m_lastUsedMenu->setTitle(Translate(m_state, QStringLiteral("Last Used")));
    m_mostUsedMenu->setTitle(Translate(m_state, QStringLiteral("Most Used")));
    m_favoritesMenu->setTitle(Translate(m_state, QStringLiteral("Favorites")));
    m_cancelAction->setText(Translate(m_state, QStringLiteral("Cancel")));
}

void QuickAccessMenu::popupAtCursor()
{
    if (m_menu->isVisible())
        return;
    m_previousWindow = m_foreground ? m_foreground->current() : 0;
    // A popup of a program that is not in front: Qt grabs the keyboard and the mouse for it, so the arrow
    // keys, Enter and Esc reach it while the other program keeps its activation.
    m_menu->popup(QCursor::pos());
}

void QuickAccessMenu::rebuildIfNeeded()
{
    if (!m_state.UpdateHKMenu || !m_state.settings)
        return;
    // Cleared first: a failure while filling must not make every opening try again.
    m_state.UpdateHKMenu = false;
    translate();
    const QuickAccessLists lists = BuildQuickAccessLists(m_state.items,
                                                         QuickAccessListOptions::forMenu(m_state.store()));
    fill(m_lastUsedMenu, lists.lastUsed);
    fill(m_mostUsedMenu, lists.mostUsed);
    fill(m_favoritesMenu, lists.favorites);
    m_lastUsedMenu->menuAction()->setVisible(lists.options.lastUsed);
    m_mostUsedMenu->menuAction()->setVisible(lists.options.mostUsed);
    m_favoritesMenu->menuAction()->setVisible(lists.options.favorites);
}

void QuickAccessMenu::fill(QMenu *submenu, const QList<QuickAccessEntry> &entries)
{
    submenu->clear();
    for (const QuickAccessEntry &entry : entries) {
        const QIcon &icon = m_state.itemIcons.icon(entry.contentType);
        QAction *action = submenu->addAction(icon, MenuEntryText(entry.caption));
        action->setToolTip(entry.hint);
        action->setData(entry.id);
        const int id = entry.id;
        // After the menu has closed and let go of the keyboard: the paste must reach the other program.
        connect(action, &QAction::triggered, this, [this, id] { QTimer::singleShot(0, this, [this, id] { choose(id); }); });
    }
}

void QuickAccessMenu::choose(int itemId)
{
    try {
        CopyAndPaste(m_state, itemId, m_keys, m_foreground, m_previousWindow);
    } catch (const IoError &e) {
        m_state.prompts->showMessage(e.message());
    }
}
