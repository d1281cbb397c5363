#include "SystemFileChangeSource.h"

#include "FanotifySource.h"
#include "InotifySource.h"

#include "platform/WatchScope.h"

#include <QDir>
#include <QFile>

SystemFileChangeSource::SystemFileChangeSource(QObject *parent) : IFileChangeSource(parent)
{
    qRegisterMetaType<FileChange>();
    qRegisterMetaType<WatchShortfall>();
}

SystemFileChangeSource::~SystemFileChangeSource()
{
    stop();
}

bool SystemFileChangeSource::start(NameFilter nameFilter)
{
    stop();
    const bool inotifyOnly = qEnvironmentVariable("HOARDLY_SHELL_WATCHER").compare(QLatin1String("inotify"),
                                                                                 Qt::CaseInsensitive) == 0;
    if (!inotifyOnly
        && startWith(std::make_unique<FanotifySource>(DefaultWatchRoots()), nameFilter))
        return true;
    return startWith(std::make_unique<InotifySource>(InotifySource::defaultRoots()), nameFilter);
}

bool SystemFileChangeSource::startWith(std::unique_ptr<IFileChangeSource> source, const NameFilter &nameFilter)
{
    connect(source.get(), &IFileChangeSource::fileChanged, this, &IFileChangeSource::fileChanged);
    connect(source.get(), &IFileChangeSource::watchIncomplete, this, &IFileChangeSource::watchIncomplete);
    connect(source.get(), &IFileChangeSource::ready, this, &IFileChangeSource::ready);
    if (!source->start(nameFilter))
        return false;
    m_source = std::move(source);
    return true;
}

void SystemFileChangeSource::stop()
{
    if (m_source)
        m_source->stop();
    m_source.reset();
}

bool SystemFileChangeSource::isRunning() const
{
    return m_source && m_source->isRunning();
}

QString SystemFileChangeSource::mechanism() const
{
    return m_source ? m_source->mechanism() : QString();
}

std::unique_ptr<IFileChangeSource> CreateFileChangeSource()
{
    return std::make_unique<SystemFileChangeSource>();
}
