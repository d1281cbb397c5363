#pragma once
#include <QList>
#include <QString>

#include <optional>

struct ProcessEntry
{
    QString name;
    qint64 pid = 0;
};

// Where a clipboard content comes from: the process owning the clipboard, the window in front, and the
// running processes. Implementations never throw; a failed query gives nullopt, false or an empty text.
class ISourceInfo
{
public:
    virtual ~ISourceInfo() = default;
    // Process id of the client owning the CLIPBOARD selection; nullopt when there is no owner window or
    // its process cannot be found.
    virtual std::optional<qint64> clipboardOwnerPid() = 0;
    // Title of the active window as the window system reports it (untrimmed); empty when there is none.
    virtual QString foregroundWindowTitle() = 0;
    // Process id of the client owning the active window; nullopt when there is none or it cannot be found.
    virtual std::optional<qint64> foregroundWindowPid() = 0;
    // Running processes in enumeration order; false when the enumeration could not start.
    virtual bool listProcesses(QList<ProcessEntry> &list, bool fullPath) = 0;
    // Executable base name (or full path) of a process; empty when it cannot be queried.
    virtual QString processImageName(qint64 pid, bool fullPath) = 0;
    // The base name listProcesses gives one process, without listing them all (a capture asks for it
    // every time); nullopt when the process is not running or the enumeration fails.
    virtual std::optional<QString> listedProcessName(qint64 pid)
    {
        QList<ProcessEntry> list;
        if (!listProcesses(list, false))
            return std::nullopt;
        for (const ProcessEntry &p : list)
            if (p.pid == pid)
                return p.name;
        return std::nullopt;
    }
};
