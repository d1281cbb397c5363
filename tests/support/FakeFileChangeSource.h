#pragma once
#include "platform/FileChangeSource.h"

#include <QFile>

// A file-change source driven by the test: deliver() sends a change as the real sources do (on the
// object's thread); start() records the name filter it was given.
class FakeFileChangeSource final : public IFileChangeSource
{
public:
    NameFilter nameFilter;
    int starts = 0;
    int stops = 0;
    bool refuseStart = false;

    bool start(NameFilter filter) override
    {
        stop();
        if (refuseStart)
            return false;
        ++starts;
        nameFilter = std::move(filter);
        m_running = true;
        return true;
    }
    void stop() override
    {
        if (m_running)
            ++stops;
        m_running = false;
    }
    bool isRunning() const override { return m_running; }
    QString mechanism() const override { return m_running ? QStringLiteral("fake") : QString(); }

    // Sends a change the way the kernel sources do: after their name filter.
    void deliver(FileChange::Kind kind, const QString &path, const QString &oldPath = QString())
    {
        deliver({kind, path, oldPath, QByteArray()});
    }
    void deliver(const FileChange &change)
    {
        const QByteArray native = change.nativePath.isEmpty() ? QFile::encodeName(change.path) : change.nativePath;
        if (!m_running || (nameFilter && !nameFilter(native.mid(native.lastIndexOf('/') + 1))))
            return;
        emit fileChanged(change);
    }
    void shortfall(WatchShortfall what, const QString &detail) { emit watchIncomplete(what, detail); }

private:
    bool m_running = false;
};
