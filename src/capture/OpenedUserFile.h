#pragma once
#include <QByteArray>
#include <QList>

// A file the shell watcher may take, opened for reading: a regular file of the user this program runs as,
// reached from the root it lies under without following any link on the way (the root itself is trusted
// as given). Checked on the opened descriptor, which is the one the copy reads: a link or another file
// put at the path after the check is never read. Closed when the object goes.
class OpenedUserFile
{
public:
    // path lies below one of roots (native bytes, absolute, without "." or ".." parts).
    OpenedUserFile(const QByteArray &path, const QList<QByteArray> &roots);
    ~OpenedUserFile();
    OpenedUserFile(const OpenedUserFile &) = delete;
    OpenedUserFile &operator=(const OpenedUserFile &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    // Whether a program has the file open for writing now: the kernel then refuses a read lease. False when
    // the file system cannot tell.
    bool isBeingWritten() const;

private:
    int m_fd = -1;
};
