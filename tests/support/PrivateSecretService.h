#pragma once
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A secret service of its own for a test: a private D-Bus session bus and gnome-keyring's secret
// component on it with an unlocked login keyring in a temporary home. The test process then talks to that
// bus (DBUS_SESSION_BUS_ADDRESS is set for the rest of the process). Both daemons end with the object.
class PrivateSecretService
{
public:
    PrivateSecretService();
    ~PrivateSecretService();

    // Empty when it runs; otherwise why it could not start (a missing program: the test is skipped).
    QString problem() const { return m_problem; }
    bool missingPrograms() const { return m_missing; }
    QString busAddress() const { return m_address; }
    QProcessEnvironment environment() const { return m_env; }

private:
    QTemporaryDir m_home;
    QProcessEnvironment m_env;
    std::unique_ptr<QProcess> m_bus;
    std::unique_ptr<QProcess> m_keyring;
    QString m_address;
    QString m_problem;
    bool m_missing = false;
};
