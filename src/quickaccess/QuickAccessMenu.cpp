#include "QuickAccessMenu.h"

#include "CopyAndPaste.h"
#include "QuickAccessLists.h"
#include "QuickAccessListsWatch.h"
#include "QuickAccessSearch.h"

#include "core/Errors.h"
#include "core/SharedState.h"
#include "core/settings/Translation.h"
#include "platform/ForegroundWindow.h"

#include <QCursor>
#include <QHash>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QPixmap>
#include <QTimer>

QuickAccessMenu::QuickAccessMenu(SharedState &state, IKeySender *keys, IForegroundWindow *foreground, QObject *parent)
    : QObject(parent), m_state(state), m_lists(new QuickAccessListsWatch(state.items, this)), m_keys(keys),
      m_foreground(foreground), m_menu(std::make_unique<QMenu>())
{
    m_menu->setObjectName(QStringLiteral("m_quickAccessMenu"));
    m_menu->setToolTipsVisible(true);
    // The search line shows what was typed; it cannot be chosen.
    m_searchAction = m_menu->addAction(QString());
    m_searchAction->setObjectName(QStringLiteral("m_searchAction"));
    m_searchAction->setEnabled(false);
    for (int i = 0; i < QuickAccessSearch::MaxMatches; ++i) {
        QAction *match = m_menu->addAction(QString());
        match->setVisible(false);
        connect(match, &QAction::triggered, this, [this, match] { chooseLater(match->data().toInt()); });
        m_matchActions << match;
    }
    m_menu->addSeparator();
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
    // Every opening starts a new search.
    connect(m_menu.get(), &QMenu::aboutToShow, this, [this] { setSearchText(QString()); });
    m_menu->installEventFilter(this);
}

QuickAccessMenu::~QuickAccessMenu() = default;

void QuickAccessMenu::translate()
{
    m_lastUsedMenu->setTitle(Translate(m_state, QStringLiteral("Last Used")));
    m_mostUsedMenu->setTitle(Translate(m_state, QStringLiteral("Most Used")));
    m_favoritesMenu->setTitle(Translate(m_state, QStringLiteral("Favorites")));
    m_cancelAction->setText(Translate(m_state, QStringLiteral("Cancel")));
}

void QuickAccessMenu::setSearchText(const QString &text)
{
    m_searchText = text;
    showMatches();
}

void QuickAccessMenu::showMatches()
{
    const QList<QuickAccessEntry> matches =
        m_state.settings ? QuickAccessSearch(m_searchText).find(m_state.items) : QList<QuickAccessEntry>();
    if (m_searchText.isEmpty())
        m_searchAction->setText(Translate(m_state, QStringLiteral("Type to search")));
    else if (matches.isEmpty())
        m_searchAction->setText(MenuEntryText(m_searchText) + QStringLiteral("  - ")
                                + Translate(m_state, QStringLiteral("No match")));
    else
        m_searchAction->setText(MenuEntryText(m_searchText));
    for (int i = 0; i < m_matchActions.size(); ++i) {
        QAction *action = m_matchActions[i];
        if (i >= matches.size()) {
            action->setVisible(false);
            continue;
        }
        const QuickAccessEntry &entry = matches[i];
        // Numbered 1..9 and 0, the digit underlined as the key that chooses the entry.
        action->setText(QStringLiteral("&%1  ").arg((i + 1) % 10) + MenuEntryText(entry.caption));
        action->setToolTip(entry.hint);
        action->setIcon(m_state.itemIcons.icon(entry.contentType));
        action->setData(entry.id);
        action->setVisible(true);
    }
    // Enter takes the first match; the arrow keys move from there.
    if (m_menu->isVisible() && !matches.isEmpty())
        m_menu->setActiveAction(m_matchActions.front());
}

bool QuickAccessMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_menu.get() && event->type() == QEvent::KeyPress && m_menu->isVisible())
        return searchKey(*static_cast<QKeyEvent *>(event));
    return QObject::eventFilter(watched, event);
}

// True when the key was the search's; the others go on to the menu (arrows, Enter on a chosen entry, Esc
// on an empty search, the right arrow into a submenu).
bool QuickAccessMenu::searchKey(const QKeyEvent &key)
{
    // Shortcuts with Ctrl, Alt or Super are not typing.
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const int k = key.key();
    if (k >= Qt::Key_0 && k <= Qt::Key_9) {
        const int index = (k - Qt::Key_0 + 9) % 10; // "1" is the first, "0" the tenth
        QAction *match = m_matchActions.value(index);
        if (match && match->isVisible()) {
            m_menu->hide();
            chooseLater(match->data().toInt());
        }
        return true;
    }
    switch (k) {
    case Qt::Key_Backspace:
        if (!m_searchText.isEmpty())
            setSearchText(m_searchText.chopped(1));
        return true;
    case Qt::Key_Escape:
        if (m_searchText.isEmpty())
            return false;
        setSearchText(QString());
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        QAction *active = m_menu->activeAction();
        // A submenu or "Cancel" highlighted: the menu does what it always does.
        if (active && active != m_searchAction && !m_matchActions.contains(active))
            return false;
        // A numbered item, or else the first one; an item hidden by the search is no choice.
        QAction *chosen = active && active->isVisible() && active != m_searchAction ? active : m_matchActions.front();
        if (chosen->isVisible()) {
            m_menu->hide();
            chooseLater(chosen->data().toInt());
        }
        return true;
    }
    default:
        break;
    }
    const QString text = key.text();
    if (text.isEmpty() || !text.front().isPrint())
        return false;
    setSearchText(m_searchText + text);
    return true;
}

void QuickAccessMenu::popupAtCursor()
{
    if (m_menu->isVisible())
        return;
    m_previousWindow = m_foreground ? m_foreground->current() : 0;
    // A popup of a program that is not in front: Qt grabs the keyboard and the mouse for it, so the arrow
    // keys, Enter and Esc reach it while the other program keeps its activation.
    m_menu->popup(QCursor::pos());
    // Enter right away pastes the last used item.
    if (m_matchActions.front()->isVisible())
        m_menu->setActiveAction(m_matchActions.front());
}

void QuickAccessMenu::settingsChanged()
{
    m_lists->markStale();
}

bool QuickAccessMenu::listsStale() const
{
    return m_lists->stale();
}

void QuickAccessMenu::rebuildIfNeeded()
{
    if (!m_lists->stale() || !m_state.settings)
        return;
    // Marked first: a failure while filling must not make every opening try again.
    m_lists->markBuilt();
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
        connect(action, &QAction::triggered, this, [this, id] { chooseLater(id); });
    }
}

void QuickAccessMenu::chooseLater(int itemId)
{
    // After the menu has closed and let go of the keyboard: the paste must reach the other program.
    QTimer::singleShot(0, this, [this, itemId] { choose(itemId); });
}

void QuickAccessMenu::choose(int itemId)
{
    try {
        CopyAndPaste(m_state, itemId, m_keys, m_foreground, m_previousWindow);
    } catch (const IoError &e) {
        m_state.prompts->showMessage(e.message());
    }
}
