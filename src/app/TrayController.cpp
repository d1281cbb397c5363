/*
 * Builds the notification-area menu once in the constructor and turns each action's trigger and
 * the icon's plain click into signals, leaving every decision to whoever connects them. The menu
 * has no parent and is owned by a unique_ptr, while the icon is a child of this object. Capture
 * state is shown by swapping between two icons loaded once and by the tip; showCaptureState puts
 * the repository's reason ahead of Active or Inactive when the repository cannot be written. The
 * destructor hides the icon before the children are deleted.
 */
#include "TrayController.h"

#include "OwnIcons.h"
#include "core/SharedState.h"
#include "core/repository/Repository.h"
#include "core/settings/Translation.h"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>

TrayController::TrayController(QObject *parent) : QObject(parent), m_menu(std::make_unique<QMenu>())
{
    m_menu->setObjectName(QStringLiteral("m_menu"));
    // First, so that a window closed into the notification area is one click away.
    m_showWindow = m_menu->addAction(QStringLiteral("Show Hoardly"));
    m_showWindow->setObjectName(QStringLiteral("m_showWindow"));
    connect(m_showWindow, &QAction::triggered, this, &TrayController::showWindowChosen);
    m_menu->addSeparator();
    m_showSidebar = m_menu->addAction(QStringLiteral("Show sidebar"));
    m_showSidebar->setObjectName(QStringLiteral("m_showSidebar"));
    m_showSidebar->setCheckable(true);
    connect(m_showSidebar, &QAction::triggered, this, &TrayController::showSidebarChosen);
    m_settings = m_menu->addAction(QStringLiteral("Settings"));
    m_settings->setObjectName(QStringLiteral("m_settings"));
    connect(m_settings, &QAction::triggered, this, &TrayController::settingsChosen);
    m_update = m_menu->addAction(QStringLiteral("Update"));
    m_update->setObjectName(QStringLiteral("m_update"));
    connect(m_update, &QAction::triggered, this, &TrayController::updateChosen);
    m_site = m_menu->addAction(QStringLiteral("Site"));
    m_site->setObjectName(QStringLiteral("m_site"));
    connect(m_site, &QAction::triggered, this, &TrayController::siteChosen);
    m_exit = m_menu->addAction(QStringLiteral("Exit"));
    m_exit->setObjectName(QStringLiteral("m_exit"));
    connect(m_exit, &QAction::triggered, this, &TrayController::exitChosen);

    m_activeIcon = OwnIcons::icon(QStringLiteral("tray-active"));
    m_pausedIcon = OwnIcons::icon(QStringLiteral("tray-paused"));
    m_icon = new QSystemTrayIcon(m_activeIcon, this);
    m_icon->setContextMenu(m_menu.get());
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Only a plain click emits leftClicked; double and middle clicks and the context-menu
        // request do nothing here.
        if (reason == QSystemTrayIcon::Trigger)
            emit leftClicked();
    });
}

TrayController::~TrayController()
{
    remove();
}

QString TrayController::tipText(const QString &stateText)
{
    // The cut comes after the prefix is added, so a long state loses its end: a 200-character
    // state keeps the 10-character prefix and 117 of its characters.
    return (QStringLiteral("Hoardly - ") + stateText).left(127);
}

bool TrayController::available()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayController::setTip(const QString &stateText)
{
    m_icon->setToolTip(tipText(stateText));
}

QString TrayController::tip() const
{
    return m_icon->toolTip();
}

void TrayController::showCaptureState(const SharedState &state, bool active)
{
    setCaptureActive(active);
    // An unwritable repository replaces the Active or Inactive text, but the icon still follows
    // active.
    if (!RepositoryWritable(state))
        setTip(RepositoryUnavailableText(state));
    else
        setTip(Translate(state, active ? QStringLiteral("Active") : QStringLiteral("Inactive")));
}

void TrayController::setCaptureActive(bool active)
{
    // Only the icon changes; the tip is left as it was.
    m_icon->setIcon(active ? m_activeIcon : m_pausedIcon);
}

QIcon TrayController::icon() const
{
    return m_icon->icon();
}

void TrayController::show()
{
    m_icon->show();
}

void TrayController::remove()
{
    // Hides without deleting, so show can bring the same icon back; the object is freed with this
    // controller.
    if (m_icon)
        m_icon->hide();
}
