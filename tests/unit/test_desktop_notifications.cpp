#include "platform/x11/FreedesktopNotifications.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace {
// A notification service of the test's own: records each notice and answers with a new id.
class NotificationService final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Notice
    {
        QString app, icon, summary, body;
        uint replaces;
        int timeout;
    };
    QList<Notice> notices;

public slots:
    uint Notify(const QString &app, uint replaces, const QString &icon, const QString &summary, const QString &body,
                const QStringList &, const QVariantMap &, int timeout)
    {
        notices.append({app, icon, summary, body, replaces, timeout});
        return uint(100 + notices.size());
    }
};

// A private session bus for one test, ended with it.
class PrivateBus
{
public:
    PrivateBus()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            return;
        m_daemon.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (m_daemon.waitForReadyRead(5000))
            address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(3000))
            m_daemon.kill();
    }
    QString address;

private:
    QProcess m_daemon;
};
}

TEST(DesktopNotifications, NoticesReachTheServiceAndReplaceTheLastOne)
{
    PrivateBus bus;
    if (bus.address.isEmpty())
        GTEST_SKIP() << "no dbus-daemon";
    QDBusConnection client = QDBusConnection::connectToBus(bus.address, QStringLiteral("client"));
    QDBusConnection server = QDBusConnection::connectToBus(bus.address, QStringLiteral("server"));
    ASSERT_TRUE(client.isConnected());

    FreedesktopNotifications notifications(client);
    EXPECT_FALSE(notifications.available()) << "no service yet";
    notifications.show(QStringLiteral("lost"), QStringLiteral("nobody listens")); // must not block or throw

    NotificationService service;
    ASSERT_TRUE(server.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                                      QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(server.registerService(QStringLiteral("org.freedesktop.Notifications")));
    EXPECT_TRUE(notifications.available());

    notifications.show(QStringLiteral("Reminder"), QStringLiteral("call the bank - Now"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.notices.size() == 1; }, 5000));
    const auto &first = service.notices[0];
    EXPECT_EQ(first.app, QStringLiteral("Hoardly"));
    EXPECT_EQ(first.summary, QStringLiteral("Reminder"));
    EXPECT_EQ(first.body, QStringLiteral("call the bank - Now"));
    EXPECT_EQ(first.replaces, 0u);
    EXPECT_EQ(first.timeout, -1);

    // The next notice takes the place of the one the service answered with.
    QTest::qWait(100);
    notifications.show(QStringLiteral("Reminder"), QStringLiteral("two"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.notices.size() == 2; }, 5000));
    EXPECT_EQ(service.notices[1].replaces, 101u);

    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    QDBusConnection::disconnectFromBus(QStringLiteral("server"));
}

#include "test_desktop_notifications.moc"
