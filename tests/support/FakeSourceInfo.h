/*
 * Answers the source queries from public fields a test sets (clipboard owner, foreground window
 * title and process, process list), and can be made to fail listing processes.
 */
#pragma once
#include "platform/SourceInfo.h"

// A scripted clipboard owner, window in front and process list.
class FakeSourceInfo final : public ISourceInfo
{
public:
    std::optional<qint64> ownerPid;
    QString title;
    std::optional<qint64> foregroundPid;
    QList<ProcessEntry> processes;
    bool enumerationWorks = true;

    std::optional<qint64> clipboardOwnerPid() override { return ownerPid; }
    QString foregroundWindowTitle() override { return title; }
    std::optional<qint64> foregroundWindowPid() override { return foregroundPid; }
    // The second argument is ignored; when enumerationWorks is false the caller's list is left as
    // it was.
    bool listProcesses(QList<ProcessEntry> &list, bool) override
    {
        if (!enumerationWorks)
            return false;
        list = processes;
        return true;
    }
    // Looks the process ID up in the scripted list, the first match winning; an unknown ID gives
    // an empty name.
    QString processImageName(qint64 pid, bool) override
    {
        for (const ProcessEntry &p : processes)
            if (p.pid == pid)
                return p.name;
        return QString();
    }
};
