#pragma once
#include "platform/DesktopNotifications.h"

#include <QObject>

// Notices through the freedesktop notification service on the session bus
// (org.freedesktop.Notifications): each call is sent without waiting for the answer.
class FreedesktopNotifications final : public QObject, public IDesktopNotifications
{
    Q_OBJECT
public:
    explicit FreedesktopNotifications(QObject *parent = nullptr);
    bool available() const override;
    void show(const QString &title, const QString &body) override;

private:
    uint m_lastId = 0; // replaced by the next notice
};
