#pragma once
#include "platform/SleepWatcher.h"

// Listens to logind's PrepareForSleep signal on the system bus; its "false" means the machine woke up.
// Without a system bus (or logind) it never reports anything.
class LogindSleepWatcher final : public ISleepWatcher
{
    Q_OBJECT
public:
    explicit LogindSleepWatcher(QObject *parent = nullptr);

private slots:
    void prepareForSleep(bool goingToSleep);
};
