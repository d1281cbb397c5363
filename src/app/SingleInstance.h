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

    // True when this process now holds the lock. False when another process holds it; that process has
    // then been asked to show its window (as far as it answers).
    bool acquire();

    // Name of the local server that belongs to a working folder.
    static QString serverName(const QString &workingFolder);

signals:
    void activationRequested();

private:
    void listen();
    void signalRunningInstance() const;

    QString m_serverName;
    QString m_lockPath;
    QLockFile m_lock;
    QLocalServer *m_server = nullptr;
};
