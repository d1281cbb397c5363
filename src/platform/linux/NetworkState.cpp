#include "NetworkState.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QNetworkInformation>
#include <QVariant>

namespace {
enum class Answer { Online, Offline, Unknown };

Answer askQt()
{
    static const bool loaded = QNetworkInformation::loadDefaultBackend();
    QNetworkInformation *information = loaded ? QNetworkInformation::instance() : nullptr;
    if (!information)
        return Answer::Unknown;
    switch (information->reachability()) {
    case QNetworkInformation::Reachability::Online:
    case QNetworkInformation::Reachability::Site:
        return Answer::Online;
    case QNetworkInformation::Reachability::Disconnected:
    case QNetworkInformation::Reachability::Local:
        return Answer::Offline;
    case QNetworkInformation::Reachability::Unknown:
        break;
    }
    return Answer::Unknown;
}

// NetworkManager's overall state: 10 asleep, 20 disconnected, 30 disconnecting, 40 connecting,
// 50 local only, 60 site only, 70 global.
Answer askNetworkManager()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return Answer::Unknown;
    QDBusInterface manager(QStringLiteral("org.freedesktop.NetworkManager"), QStringLiteral("/org/freedesktop/NetworkManager"),
                           QStringLiteral("org.freedesktop.DBus.Properties"), bus);
    if (!manager.isValid())
        return Answer::Unknown;
    manager.setTimeout(500);
    const QDBusReply<QVariant> reply =
        manager.call(QStringLiteral("Get"), QStringLiteral("org.freedesktop.NetworkManager"), QStringLiteral("State"));
    if (!reply.isValid())
        return Answer::Unknown;
    const uint state = reply.value().toUInt();
    if (state == 0)
        return Answer::Unknown;
    return state >= 60 ? Answer::Online : Answer::Offline;
}
}

bool SystemReportsOnline()
{
    const Answer qt = askQt();
    if (qt != Answer::Unknown)
        return qt == Answer::Online;
    return askNetworkManager() != Answer::Offline;
}
