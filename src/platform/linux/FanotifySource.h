#pragma once
#include "WatchingThread.h"

#include <QByteArray>
#include <QList>

#include <map>
#include <utility>

// Files written, moved or linked into place in the user's own places (the roots, see WatchScope.h), through
// one fanotify group with a file-system mark per file system that holds a root or is mounted below one
// (needs CAP_SYS_ADMIN). The kernel names the folder by its handle and the file by its name; the name
// filter runs before the folder handle is turned into a path, and then only paths inside the roots and
// regular files of the user this program runs as are reported (as root a mark sees every user's files).
// The program's own writes are not reported.
class FanotifySource final : public WatchingThread
{
    Q_OBJECT
public:
    // roots: the first (the home folder) has to be marked, else start() fails.
    explicit FanotifySource(QList<QByteArray> roots, QObject *parent = nullptr);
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

    QList<QByteArray> m_roots;
    int m_fd = -1;
    // Per marked file system (by its fsid): an open folder on it, for turning handles into paths.
    std::map<std::pair<int, int>, int> m_mountFds;
};
