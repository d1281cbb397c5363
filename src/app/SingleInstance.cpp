#include "SingleInstance.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

namespace {
const QByteArray ActivateMessage = QByteArrayLiteral("activate\n");
}

SingleInstance::SingleInstance(const QString &workingFolder, const QString &settingsFolder, QObject *parent)
    : QObject(parent), m_serverName(serverName(workingFolder)), m_lockPath(settingsFolder + QStringLiteral("Hoardly.lock")), m_lock(m_lockPath)
{
    // A lock is stale only when its process is gone, never because it is old: a run lasts for days.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
    m_lock.unlock();
}

QString SingleInstance::serverName(const QString &workingFolder)
{
    const QByteArray hash = QCryptographicHash::hash(workingFolder.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("hoardly-") + QString::fromLatin1(hash.left(24));
}

SingleInstance::Result SingleInstance::acquire()
{
    if (!m_lock.tryLock(0) && m_lock.error() == QLockFile::LockFailedError) {
        qint64 pid = 0;
        QString host;
        QString program;
        m_lock.getLockInfo(&pid, &host, &program);
        // Another Hoardly may still be starting: give its server a moment to appear. Any other program
        // (a tool importing items) has no server; one quick look is enough.
        const QString ours = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        const bool hoardly = program.isEmpty() || program == ours;
        if (signalRunningInstance(hoardly ? 20 : 1))
            return HandedOver;
        if (!program.isEmpty())
            m_holder = pid > 0 ? QStringLiteral("%1, process %2").arg(program).arg(pid) : program;
        return HeldByOther;
    }
    // The lock file is made with the umask's rights; like everything in the folder it is the user's alone.
    if (m_lock.isLocked())
        QFile::setPermissions(m_lockPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Any other failure means the folder cannot hold a lock at all (e.g. it is read-only): run unguarded
    // rather than not at all.
    listen();
    return Acquired;
}

void SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock, so a socket left by a crashed run is nobody's: remove it and listen again.
    if (!m_server->listen(m_serverName)) {
        QLocalServer::removeServer(m_serverName);
        m_server->listen(m_serverName);
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().contains(ActivateMessage.trimmed()))
                    emit activationRequested();
            });
        }
    });
}

bool SingleInstance::signalRunningInstance(int attempts) const
{
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (attempt > 0)
            QThread::msleep(100);
        QLocalSocket socket;
        socket.connectToServer(m_serverName);
        if (socket.waitForConnected(250)) {
            socket.write(ActivateMessage);
            socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            return true;
        }
    }
    return false;
}
