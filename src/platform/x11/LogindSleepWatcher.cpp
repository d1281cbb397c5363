#include "platform/x11/LogindSleepWatcher.h"

#include <QDBusConnection>

LogindSleepWatcher::LogindSleepWatcher(QObject *parent) : ISleepWatcher(parent)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return;
    bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
                SLOT(prepareForSleep(bool)));
}

void LogindSleepWatcher::prepareForSleep(bool goingToSleep)
{
    if (!goingToSleep)
        emit resumed();
}
