#pragma once
#include "PreviewListings.h"

#include <QObject>
#include <QThreadPool>

#include <memory>

// Lists a folder on a worker thread and hands the result back on the thread that owns the job, so a
// caption naming "/" never stalls the window. Only the latest start() can report: abandon() (or the next
// start()) makes the walk under way stop at its next entry and its result is never delivered.
class FolderListingJob final : public QObject
{
    Q_OBJECT
public:
    explicit FolderListingJob(QObject *parent = nullptr);
    // Abandons the walk under way and waits for its thread to notice (at most one entry).
    ~FolderListingJob() override;

    void start(const QString &folder, const ListingLimits &limits = {});
    void abandon();
    bool running() const { return m_cancelled != nullptr; }

signals:
    // The listing of the latest start(), unless it was abandoned.
    void finished(const FolderListingResult &result);

private:
    QThreadPool m_pool;
    std::shared_ptr<std::atomic_bool> m_cancelled;
};
