/*
 * Starts a private D-Bus session bus and gnome-keyring's secret component under a temporary home,
 * then stops both with the object. The constructor goes step by step and, at the first step that
 * fails, leaves a reason in m_problem and returns, so later daemons are not started. Success is
 * leaving the readiness loop with m_problem still empty. The destructor stops the keyring daemon
 * before the bus it is connected to.
 */
#include "PrivateSecretService.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

namespace {
// Asks a running process to end, and kills it when it has not finished within five seconds; a null
// or already ended process is left alone.
void stop(std::unique_ptr<QProcess> &process)
{
    if (!process || process->state() == QProcess::NotRunning)
        return;
    process->terminate();
    if (!process->waitForFinished(5000)) {
        process->kill();
        process->waitForFinished(5000);
    }
}
} // namespace

PrivateSecretService::PrivateSecretService()
{
    const QString busProgram = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    const QString keyringProgram = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
    // Only this case sets m_missing, which lets a test skip instead of fail.
    if (busProgram.isEmpty() || keyringProgram.isEmpty()) {
        m_missing = true;
        m_problem = QStringLiteral("dbus-daemon and gnome-keyring-daemon are needed (scripts/test-packages.txt)");
        return;
    }
    const QString home = m_home.path();
    const QString runtime = home + QStringLiteral("/run");
    QDir().mkpath(runtime);
    // The runtime folder is made readable, writable and searchable by its owner alone.
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_env = QProcessEnvironment::systemEnvironment();
    m_env.insert(QStringLiteral("HOME"), home);
    m_env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/share"));
    m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    m_env.remove(QStringLiteral("DISPLAY")); // no prompts on any screen

    m_bus = std::make_unique<QProcess>();
    m_bus->setProcessEnvironment(m_env);
    // --print-address=1 makes the bus write its address as one line on standard output; the loop
    // below waits up to ten seconds for that line.
    m_bus->start(busProgram, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                              QStringLiteral("--address=unix:path=") + runtime + QStringLiteral("/bus")});
    if (!m_bus->waitForStarted(5000)) {
        m_problem = QStringLiteral("dbus-daemon does not start");
        return;
    }
    QElapsedTimer clock;
    clock.start();
    while (!m_bus->canReadLine() && clock.elapsed() < 10000)
        m_bus->waitForReadyRead(200);
    // An empty line, or none in time, leaves no usable bus.
    m_address = QString::fromUtf8(m_bus->readLine()).trimmed();
    if (m_address.isEmpty()) {
        m_problem = QStringLiteral("dbus-daemon gives no address");
        return;
    }
    m_env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    // Set in this process as well, so the code under test reaches the private bus and not the
    // user's own.
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());

    // --unlock reads the login keyring's password from standard input; a new keyring is made with it.
    m_keyring = std::make_unique<QProcess>();
    m_keyring->setProcessEnvironment(m_env);
    m_keyring->start(keyringProgram, {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                                      QStringLiteral("--components=secrets")});
    if (!m_keyring->waitForStarted(5000)) {
        m_problem = QStringLiteral("gnome-keyring-daemon does not start");
        return;
    }
    m_keyring->write("test-password");
    // Written now: no event loop runs here to do it later.
    m_keyring->waitForBytesWritten(5000);
    // Closing standard input ends the password for the daemon.
    m_keyring->closeWriteChannel();

    // Ready once the service owns its name on the bus.
    const QString send = QStandardPaths::findExecutable(QStringLiteral("dbus-send"));
    clock.restart();
    // Polls every 100 ms for up to fifteen seconds, asking the bus whether the secret service name
    // has an owner; it stops early once the keyring daemon has ended.
    while (clock.elapsed() < 15000) {
        QProcess ask;
        ask.setProcessEnvironment(m_env);
        ask.start(send, {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                         QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                         QStringLiteral("org.freedesktop.DBus.NameHasOwner"), QStringLiteral("string:org.freedesktop.secrets")});
        ask.waitForFinished(5000);
        const QByteArray answer = ask.readAllStandardOutput();
        if (answer.contains("boolean true"))
            return;
        if (m_keyring->state() == QProcess::NotRunning)
            break;
        QThread::msleep(100);
    }
    // Reached on timeout or an ended daemon; the message carries the daemon's state, exit code and
    // both of its outputs.
    m_problem = QStringLiteral("gnome-keyring-daemon did not take the secret service name (%1, exit %2): %3 %4")
                    .arg(m_keyring->state() == QProcess::NotRunning ? QStringLiteral("ended") : QStringLiteral("running"))
                    .arg(m_keyring->exitCode())
                    .arg(QString::fromUtf8(m_keyring->readAllStandardError()), QString::fromUtf8(m_keyring->readAllStandardOutput()));
}

PrivateSecretService::~PrivateSecretService()
{
    // The keyring daemon goes first, while the bus it uses still runs.
    stop(m_keyring);
    stop(m_bus);
}
