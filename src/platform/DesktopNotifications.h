#pragma once
#include <QString>

// Pop-up notices of the desktop (the notification service), seen even while the program's windows are
// hidden.
class IDesktopNotifications
{
public:
    virtual ~IDesktopNotifications() = default;
    // Whether a notification service is there to show one.
    virtual bool available() const = 0;
    // Shows a notice, in place of the one this object showed before. Never waits for the service.
    virtual void show(const QString &title, const QString &body) = 0;
};
