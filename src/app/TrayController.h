#pragma once
#include <QIcon>
#include <QObject>
#include <QString>

#include <memory>

class QAction;
class QMenu;
class QSystemTrayIcon;
struct SharedState;

// The notification-area icon with its tip and its menu ("Show Hoardly", "Show sidebar", "Settings",
// "Update", "Site", "Exit"). The icon shows whether capture is on: a paused clipboard while "Active" is off.
class TrayController final : public QObject
{
    Q_OBJECT
public:
    explicit TrayController(QObject *parent = nullptr);
    ~TrayController() override;

    // "Hoardly - " and the (translated) state, at most 127 characters.
    static QString tipText(const QString &stateText);
    // Whether the desktop has a notification area right now.
    static bool available();

    void setTip(const QString &stateText);
    // Icon and tip for capture on or off, or why the repository takes nothing.
    void showCaptureState(const SharedState &state, bool active);
    // The active or the paused icon.
    void setCaptureActive(bool active);
    QIcon icon() const;
    QIcon activeIcon() const { return m_activeIcon; }
    QIcon pausedIcon() const { return m_pausedIcon; }
    QString tip() const;
    void show();
    void remove();

    QMenu *menu() const { return m_menu.get(); }
    QAction *showSidebarAction() const { return m_showSidebar; }
    QAction *showWindowAction() const { return m_showWindow; }

signals:
    void leftClicked();
    void exitChosen();
    // "Show sidebar" was chosen; checked is its new check mark.
    void showSidebarChosen(bool checked);
    void settingsChosen();
    // "Update": look for a newer version; "Site": open the product web site.
    void updateChosen();
    void siteChosen();
    // "Show Hoardly": the main window back from the notification area.
    void showWindowChosen();

private:
    std::unique_ptr<QMenu> m_menu;
    QAction *m_showWindow = nullptr;
    QAction *m_showSidebar = nullptr;
    QAction *m_settings = nullptr;
    QAction *m_exit = nullptr;
    QAction *m_update = nullptr;
    QAction *m_site = nullptr;
    QSystemTrayIcon *m_icon = nullptr;
    QIcon m_activeIcon;
    QIcon m_pausedIcon;
};
