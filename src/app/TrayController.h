#pragma once
#include <QObject>
#include <QString>

#include <memory>

class QAction;
class QMenu;
class QSystemTrayIcon;

// The notification-area icon with its tip and its menu.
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
    QString tip() const;
    void show();
    void remove();

    QMenu *menu() const { return m_menu.get(); }
    QAction *showSidebarAction() const { return m_showSidebar; }

signals:
    void leftClicked();
    void exitChosen();
    // "Show sidebar" was chosen; checked is its new check mark.
    void showSidebarChosen(bool checked);
    void settingsChosen();

private:
    std::unique_ptr<QMenu> m_menu;
    QAction *m_showSidebar = nullptr;
    QAction *m_settings = nullptr;
    QAction *m_exit = nullptr;
    QSystemTrayIcon *m_icon = nullptr;
};
