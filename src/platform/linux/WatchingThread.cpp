#include "WatchingThread.h"

#include <QMetaObject>

#include <poll.h>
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
    const unsigned generation = m_generation;
    QMetaObject::invokeMethod(this, [this, generation, change] {
        if (generation == m_generation)
            emit fileChanged(change);
    }, Qt::QueuedConnection);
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
