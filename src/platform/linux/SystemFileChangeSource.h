#pragma once
#include "platform/FileChangeSource.h"

#include <memory>

// Picks the mechanism at each start: fanotify over the file systems of the watched places when the process
// may use it and it covers the home folder, inotify over the home folder and the mounted drives otherwise (or
// always, with HOARDLY_SHELL_WATCHER=inotify in the environment). Passes the chosen source's signals on.
class SystemFileChangeSource final : public IFileChangeSource
{
    Q_OBJECT
public:
    explicit SystemFileChangeSource(QObject *parent = nullptr);
    ~SystemFileChangeSource() override;

    bool start(NameFilter nameFilter) override;
    void stop() override;
    bool isRunning() const override;
    QString mechanism() const override;

private:
    bool startWith(std::unique_ptr<IFileChangeSource> source, const NameFilter &nameFilter);

    std::unique_ptr<IFileChangeSource> m_source;
};
