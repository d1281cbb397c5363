#pragma once
#include <QObject>

// Tells when the machine wakes up from suspend or hibernation (timers do not count the time asleep).
class ISleepWatcher : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~ISleepWatcher() override = default;

signals:
    void resumed();
};
