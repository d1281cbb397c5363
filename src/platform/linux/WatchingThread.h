#pragma once
#include "platform/FileChangeSource.h"

#include <QHash>
#include <QList>

#include <atomic>
#include <mutex>
#include <thread>

// The part of a file-change source that is the same for every kernel interface: the watching thread, the
// way it is woken to stop, and the delivery of its notices to the object's own thread. Notices wait in a
// queue of at most queueLimit() paths, where a path noticed again keeps its one place (its latest kind);
// the object's thread is asked to take them with one queued call at a time, however many there are, so
// that a burst never floods its event queue. What does not fit is dropped and counted. A notice that
// arrives there after stop() or a new start() is dropped.
class WatchingThread : public IFileChangeSource
{
    Q_OBJECT
public:
    using IFileChangeSource::IFileChangeSource;
    ~WatchingThread() override;

    bool start(NameFilter nameFilter) final;
    void stop() final;
    bool isRunning() const final { return m_thread.joinable(); }

    static constexpr int kDefaultQueueLimit = 16384;
    // Lower for tests; takes effect at the next start().
    void setQueueLimit(int limit) { m_queueLimit = limit; }
    int queueLimit() const { return m_queueLimit; }

protected:
    // On the calling thread: opens the kernel's handle and sets up what must be there before start()
    // returns; false when nothing can be watched (then nothing runs).
    virtual bool open() = 0;
    // On the watching thread until stopRequested(); uses waitReadable() to block.
    virtual void watch() = 0;
    // On the calling thread after the watching thread has ended: releases what open() took.
    virtual void close() = 0;

    // Blocks until fd is readable (true), timeoutMs passed (false) or stop is asked (false); -1 waits
    // without a time limit.
    bool waitReadable(int fd, int timeoutMs = -1);
    bool stopRequested() const { return m_stopRequested.load(); }
    bool nameWanted(QByteArrayView name) const { return !m_nameFilter || m_nameFilter(name); }
    // From the watching thread: queued for the object's thread (see above).
    void report(const FileChange &change);
    // The same from the paths' bytes: a name that is not valid UTF-8 keeps its bytes in nativePath.
    void report(FileChange::Kind kind, const QByteArray &path, const QByteArray &oldPath = QByteArray());
    // Whether path (not followed when it is a link) is a regular file of the user this program runs as.
    static bool isOwnRegularFile(const char *path, bool needsData = false);
    // From the watching thread: the kernel's own queue overflowed (reported with the next delivery).
    void reportKernelOverflow();
    void reportShortfall(WatchShortfall shortfall, const QString &detail);
    void reportReady();

private:
    // On the object's thread: hands out everything queued.
    void deliverQueued(unsigned generation);
    void clearQueue();

    std::mutex m_queueMutex;
    QList<FileChange> m_queue;
    QHash<QByteArray, qsizetype> m_queued; // native path -> place in m_queue
    qint64 m_dropped = 0;
    bool m_kernelOverflow = false;
    bool m_deliveryAsked = false;
    int m_queueLimit = kDefaultQueueLimit;
    int m_activeLimit = kDefaultQueueLimit;

    NameFilter m_nameFilter;
    std::thread m_thread;
    std::atomic<bool> m_stopRequested{false};
    // Raised by every start and stop; a notice made under an older value is dropped on arrival.
    std::atomic<unsigned> m_generation{0};
    int m_wakeFd = -1;
};
