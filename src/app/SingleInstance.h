#pragma once
#include <QLockFile>
#include <QObject>
#include <QString>

class QLocalServer;

// One running instance per working folder: the lock file settings folder + "Hoardly.lock", held for the
// whole run, and a local server through which a second start asks the running one to come to the front.
class SingleInstance final : public QObject
{
    Q_OBJECT
public:
    SingleInstance(const QString &workingFolder, const QString &settingsFolder, QObject *parent = nullptr);
    ~SingleInstance() override;

    enum Result {
        Acquired,   // this process holds the lock now
        HandedOver, // a running Hoardly holds it and was asked to show its window
        HeldByOther // another process holds it and no Hoardly answered (e.g. hoardlyctl importing)
    };
    Result acquire();
    // After HeldByOther: the holding program and its process number, as the lock file names them.
    QString holderDescription() const { return m_holder; }

    // Name of the local server that belongs to a working folder.
    static QString serverName(const QString &workingFolder);

signals:
    void activationRequested();

private:
    void listen();
    // True when a running instance took the message; attempts 100 ms apart while it may still be starting.
    bool signalRunningInstance(int attempts) const;

    QString m_serverName;
    QString m_lockPath;
    QLockFile m_lock;
    QLocalServer *m_server = nullptr;
    QString m_holder;
};
