#include "WatchingThread.h"

#include <QFile>
#include <QMetaObject>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

WatchingThread::~WatchingThread()
{
    // Subclasses stop in their own destructor (close() is theirs); this is the last safety net.
    if (m_thread.joinable()) {
        m_stopRequested = true;
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof one);
        m_thread.join();
    }
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

bool WatchingThread::start(NameFilter nameFilter)
{
    stop();
    if (m_wakeFd < 0)
        m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeFd < 0 || !open())
        return false;
    m_nameFilter = std::move(nameFilter);
    clearQueue();
    m_activeLimit = m_queueLimit;
    m_stopRequested = false;
    ++m_generation;
    m_thread = std::thread([this] { watch(); });
    return true;
}

void WatchingThread::stop()
{
    ++m_generation;
    if (!m_thread.joinable())
        return;
    m_stopRequested = true;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof one);
    m_thread.join();
    std::uint64_t drained = 0;
    [[maybe_unused]] const ssize_t r = ::read(m_wakeFd, &drained, sizeof drained);
    close();
    clearQueue();
}

void WatchingThread::clearQueue()
{
    const std::lock_guard<std::mutex> lock(m_queueMutex);
    m_queue.clear();
    m_queued.clear();
    m_dropped = 0;
    m_kernelOverflow = false;
    m_deliveryAsked = false;
}

bool WatchingThread::waitReadable(int fd, int timeoutMs)
{
    pollfd fds[2] = {{fd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
    for (;;) {
        if (m_stopRequested)
            return false;
        const int n = ::poll(fds, 2, timeoutMs);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || m_stopRequested)
            return false;
        return (fds[0].revents & POLLIN) != 0;
    }
}

void WatchingThread::report(const FileChange &change)
{
    const QByteArray key = change.nativePath.isEmpty() ? QFile::encodeName(change.path) : change.nativePath;
    {
        const std::lock_guard<std::mutex> lock(m_queueMutex);
        const auto known = m_queued.constFind(key);
        if (known != m_queued.cend()) {
            // The latest notice says best what the file is now; a rename's former path stays known.
            FileChange &queued = m_queue[*known];
            const QString oldPath = queued.oldPath;
            queued = change;
            if (queued.oldPath.isEmpty())
                queued.oldPath = oldPath;
            return;
        }
        if (m_queue.size() >= m_activeLimit) {
            ++m_dropped;
        } else {
            m_queued.insert(key, m_queue.size());
            m_queue.append(change);
        }
        if (m_deliveryAsked)
            return;
        m_deliveryAsked = true;
    }
    const unsigned generation = m_generation;
    QMetaObject::invokeMethod(this, [this, generation] { deliverQueued(generation); }, Qt::QueuedConnection);
}

void WatchingThread::report(FileChange::Kind kind, const QByteArray &path, const QByteArray &oldPath)
{
    FileChange change;
    change.kind = kind;
    change.path = QFile::decodeName(path);
    change.oldPath = QFile::decodeName(oldPath);
    if (QFile::encodeName(change.path) != path)
        change.nativePath = path;
    report(change);
}

bool WatchingThread::isOwnRegularFile(const char *path, bool needsData)
{
    struct stat info;
    return ::fstatat(AT_FDCWD, path, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode)
           && info.st_uid == ::geteuid() && (!needsData || info.st_size > 0);
}

void WatchingThread::reportKernelOverflow()
{
    {
        const std::lock_guard<std::mutex> lock(m_queueMutex);
        m_kernelOverflow = true;
        if (m_deliveryAsked)
            return;
        m_deliveryAsked = true;
    }
    const unsigned generation = m_generation;
    QMetaObject::invokeMethod(this, [this, generation] { deliverQueued(generation); }, Qt::QueuedConnection);
}

void WatchingThread::deliverQueued(unsigned generation)
{
    if (generation != m_generation)
        return;
    QList<FileChange> changes;
    qint64 dropped = 0;
    bool kernelOverflow = false;
    {
        const std::lock_guard<std::mutex> lock(m_queueMutex);
        changes.swap(m_queue);
        m_queued.clear();
        std::swap(dropped, m_dropped);
        std::swap(kernelOverflow, m_kernelOverflow);
        m_deliveryAsked = false;
    }
    if (dropped > 0 || kernelOverflow)
        emit watchIncomplete(WatchShortfall::QueueOverflow, dropped > 0 ? QString::number(dropped) : QString());
    for (const FileChange &change : std::as_const(changes)) {
        if (generation != m_generation)
            return; // a receiver stopped the source
        emit fileChanged(change);
    }
}

void WatchingThread::reportShortfall(WatchShortfall shortfall, const QString &detail)
{
    const unsigned generation = m_generation;
    QMetaObject::invokeMethod(this, [this, generation, shortfall, detail] {
        if (generation == m_generation)
            emit watchIncomplete(shortfall, detail);
    }, Qt::QueuedConnection);
}

void WatchingThread::reportReady()
{
    const unsigned generation = m_generation;
    QMetaObject::invokeMethod(this, [this, generation] {
        if (generation == m_generation)
            emit ready();
    }, Qt::QueuedConnection);
}
