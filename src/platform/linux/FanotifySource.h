#pragma once
#include "WatchingThread.h"

#include <QByteArray>
#include <QList>

#include <map>
#include <utility>

// Files written or moved into place on every local disk file system, through one fanotify group with a
// file-system mark per file system (needs CAP_SYS_ADMIN). The kernel names the folder by its handle and
// the file by its name; the name filter runs before the folder handle is turned into a path. The
// program's own writes are not reported.
class FanotifySource final : public WatchingThread
{
    Q_OBJECT
public:
    // mustCover: a folder whose file system has to be marked (the home folder), else start() fails.
    explicit FanotifySource(QByteArray mustCover, QObject *parent = nullptr);
    ~FanotifySource() override;

    QString mechanism() const override { return QStringLiteral("fanotify"); }

protected:
    bool open() override;
    void watch() override;
    void close() override;

private:
    bool mark(const QByteArray &mountPath);
    void readEvents();
    QByteArray folderOf(const void *fsid, void *handle);

    QByteArray m_mustCover;
    int m_fd = -1;
    // Per marked file system (by its fsid): an open folder on it, for turning handles into paths.
    std::map<std::pair<int, int>, int> m_mountFds;
};
