#include "FolderListingJob.h"

FolderListingJob::FolderListingJob(QObject *parent) : QObject(parent)
{
    // Walks run one after another: an abandoned one ends at its next entry anyway.
    m_pool.setMaxThreadCount(1);
}

FolderListingJob::~FolderListingJob()
{
    abandon();
    m_pool.waitForDone();
}

void FolderListingJob::start(const QString &folder, const ListingLimits &limits)
{
    abandon();
    auto cancelled = std::make_shared<std::atomic_bool>(false);
    m_cancelled = cancelled;
    m_pool.start([this, folder, limits, cancelled] {
        FolderListingResult result = FolderListing(folder, limits, cancelled.get());
        if (result.cancelled)
            return;
        // Back on the job's thread; a job deleted meanwhile takes the queued call with it.
        QMetaObject::invokeMethod(
            this,
            [this, cancelled, result = std::move(result)] {
                if (cancelled->load() || m_cancelled != cancelled)
                    return;
                m_cancelled.reset();
                emit finished(result);
            },
            Qt::QueuedConnection);
    });
}

void FolderListingJob::abandon()
{
    if (m_cancelled)
        m_cancelled->store(true);
    m_cancelled.reset();
}
