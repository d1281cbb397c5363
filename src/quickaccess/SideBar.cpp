/*
 * Builds the docked sidebar window and keeps its three lists in step with the items. A watch on
 * the item table reports when the lists are stale; the refill is put off to the event loop, so it
 * runs after the change that caused it. fillLists builds all three quick-access lists from the
 * menu options of the settings, and fill turns each entry into a list row that carries the item's
 * ID, which a double-click uses to copy the item back. The open-close button animates the window's
 * position between the closed and open left edges, both taken from the primary screen.
 */
#include "SideBar.h"

#include "QuickAccessLists.h"
#include "QuickAccessListsWatch.h"

#include "core/Errors.h"
#include "core/SharedState.h"
#include "items/CopyBack.h"
#include "items/Glyphs.h"
#include "items/TranslateForm.h"
#include "core/settings/Translation.h"

#include <QGuiApplication>
#include <QHash>
#include <QListWidget>
#include <QPolygon>
#include <QPropertyAnimation>
#include <QRegion>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <cmath>

SideBar::SideBar(SharedState &state, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_state(state),
      m_lists(new QuickAccessListsWatch(state.items, this))
{
    // The lists follow the items once the change (a capture's pass, a command on many items) is done.
    connect(m_lists, &QuickAccessListsWatch::becameStale, this, [this] {
        // A zero-delay timer defers the refill until the current change is done; the stale() test
        // skips the refill when the lists were already built again after the signal.
        QTimer::singleShot(0, this, [this] {
            if (m_lists->stale())
                fillLists();
        });
    });
    setObjectName(QStringLiteral("frmSB"));
    setWindowTitle(QStringLiteral("Sidebar"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFixedSize(Width, Height);
    setWindowOpacity(200.0 / 255.0);
    QFont small(QStringLiteral("Tahoma"));
    small.setPixelSize(11);
    setFont(small);

    m_openCloseButton = new QToolButton(this);
    m_openCloseButton->setObjectName(QStringLiteral("m_openCloseButton"));
    m_openCloseButton->setGeometry(0, 0, 25, 25);
    m_openCloseButton->setIcon(Glyphs::application());
    m_openCloseButton->setAutoRaise(true);
    connect(m_openCloseButton, &QToolButton::clicked, this, &SideBar::toggleOpen);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("m_pages"));
    m_pages->setGeometry(TabWidth + 1, 0, Width - TabWidth - 1, Height);
    m_favoritesList = addList(QStringLiteral("m_favoritesList"), QStringLiteral("Favorites"));
    m_lastUsedList = addList(QStringLiteral("m_lastUsedList"), QStringLiteral("Last Used"));
    m_mostUsedList = addList(QStringLiteral("m_mostUsedList"), QStringLiteral("Most Used"));
    // Translation reads the settings store, so without settings the English titles and object
    // texts stay as set above.
    if (m_state.settings)
        TranslateForm(this, m_state.store(), m_state.folders.settings);

    // Only the tab at the top-left stands out to the left of the body.
    const QPolygon shape({QPoint(0, 0), QPoint(0, TabHeight), QPoint(TabWidth, TabHeight), QPoint(TabWidth, Height),
                          QPoint(Width, Height), QPoint(Width, 0)});
    // The polygon cuts away the strip left of TabWidth below TabHeight; outside the mask the
    // window is neither drawn nor clicked.
    setMask(QRegion(shape, Qt::WindingFill));

    const QRect area = screenArea();
    // Centres the window vertically on the screen: a 768-pixel-high screen at top 0 gives 384 -
    // 160 = 224.
    const int top = area.top() + int(std::lround(area.height() / 2.0)) - int(std::lround(Height / 2.0));
    // The sidebar starts closed.
    move(closedLeft(), top);

    m_slide = new QPropertyAnimation(this, "pos", this);
    m_slide->setDuration(SlideMs);
}

SideBar::~SideBar() = default;

QListWidget *SideBar::addList(const QString &objectName, const QString &title)
{
    auto *list = new QListWidget(m_pages);
    list->setObjectName(objectName);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setIconSize(QSize(16, 16));
    connect(list, &QListWidget::itemDoubleClicked, this, &SideBar::copyBack);
    m_pages->addTab(list, title);
    return list;
}

QRect SideBar::screenArea() const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Falls back to a 1024 x 768 area when there is no primary screen.
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

int SideBar::closedLeft() const
{
    const QRect area = screenArea();
    // On a 1024-pixel-wide screen at left 0 this is 1004, while openLeft gives 1024 - 265 = 759.
    return area.left() + area.width() - ClosedShowing;
}

int SideBar::openLeft() const
{
    const QRect area = screenArea();
    return area.left() + area.width() - Width;
}

void SideBar::toggleOpen()
{
    m_open = !m_open;
    m_slide->stop();
    // Starting from the current position, a toggle during a slide turns back from where the window
    // is; y never changes.
    m_slide->setStartValue(pos());
    m_slide->setEndValue(QPoint(m_open ? openLeft() : closedLeft(), y()));
    m_slide->start();
}

void SideBar::fillLists()
{
    if (!m_state.settings)
        return;
    m_lists->markBuilt();
    // The sidebar always shows all three lists; "LastUsed"/"MostUsed"/"Favorites" are the hot key's.
    QuickAccessListOptions options = QuickAccessListOptions::forMenu(m_state.store());
    // These overrides make all three lists be built, whatever the settings choose for the menu.
    options.lastUsed = options.mostUsed = options.favorites = true;
    const QuickAccessLists lists = BuildQuickAccessLists(m_state.items, options);
    fill(m_favoritesList, lists.favorites);
    fill(m_lastUsedList, lists.lastUsed);
    fill(m_mostUsedList, lists.mostUsed);
}

void SideBar::fill(QListWidget *list, const QList<QuickAccessEntry> &entries)
{
    list->clear();
    for (const QuickAccessEntry &entry : entries) {
        const QIcon &icon = m_state.itemIcons.icon(entry.contentType);
        auto *item = new QListWidgetItem(icon, entry.caption, list);
        item->setToolTip(entry.hint);
        // Only the ID is kept in the row; copyBack reads it back from Qt::UserRole.
        item->setData(Qt::UserRole, entry.id);
    }
}

void SideBar::copyBack(QListWidgetItem *item)
{
    if (!item)
        return;
    // The entry names its item by ID: one deleted meanwhile is simply not found.
    try {
        CopyItemToClipboard(m_state, item->data(Qt::UserRole).toInt(), true);
    } catch (const IoError &e) {
        m_state.prompts->showMessage(e.message());
    }
}
