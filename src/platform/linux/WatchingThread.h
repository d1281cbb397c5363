#pragma once
#include "platform/FileChangeSource.h"

#include <atomic>
#include <thread>

// The part of a file-change source that is the same for every kernel interface: the watching thread, the
// way it is woken to stop, and the delivery of its notices to the object's own thread. A notice that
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
    // From the watching thread: delivered on the object's thread.
    void report(const FileChange &change);
    void reportShortfall(WatchShortfall shortfall, const QString &detail);
    void reportReady();

private:
    NameFilter m_nameFilter;
    std::thread m_thread;
    std::atomic<bool> m_stopRequested{false};
    // Raised by every start and stop; a notice made under an older value is dropped on arrival.
    std::atomic<unsigned> m_generation{0};
    int m_wakeFd = -1;
};
