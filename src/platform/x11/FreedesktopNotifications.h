#pragma once
#include "platform/DesktopNotifications.h"

#include <QDBusConnection>
#include <QObject>

// Notices through the freedesktop notification service on the session bus
// (org.freedesktop.Notifications): each call is sent without waiting for the answer.
class FreedesktopNotifications final : public QObject, public IDesktopNotifications
{
    Q_OBJECT
public:
    // bus: the session bus by default.
    explicit FreedesktopNotifications(QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);
    bool available() const override;
    void show(const QString &title, const QString &body) override;

private:
    QDBusConnection m_bus;
    uint m_lastId = 0; // replaced by the next notice
};
