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

signals:
    void leftClicked();
    void exitChosen();

private:
    std::unique_ptr<QMenu> m_menu;
    QAction *m_exit = nullptr;
    QSystemTrayIcon *m_icon = nullptr;
};
