#include "ShellWatcher.h"

#include "FileItems.h"
#include "IncomingPaths.h"
#include "SelectedExtensions.h"
#include "TextItems.h"

#include "core/Errors.h"
#include "core/SharedState.h"
#include "core/repository/Repository.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/Translation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <string>
#include <unordered_set>

namespace {
// The watching thread's test of every name written anywhere: ASCII extensions (nearly all) are compared
// without building a string; others go the long way, with the same result.
IFileChangeSource::NameFilter selectedNameFilter(const QSet<QString> &selected)
{
    std::unordered_set<std::string> ascii;
    for (const QString &extension : selected) {
        const bool isAscii = std::all_of(extension.cbegin(), extension.cend(), [](QChar c) { return c.unicode() < 0x80; });
        if (isAscii)
            ascii.insert(extension.toStdString());
    }
    return [ascii, selected](QByteArrayView name) {
        const qsizetype dot = name.lastIndexOf('.');
        if (dot <= 0)
            return false;
        std::string key(name.data() + dot, size_t(name.size() - dot));
        for (char &c : key) {
            if (static_cast<unsigned char>(c) >= 0x80)
                return selected.contains(ExtensionKey(QFile::decodeName(name.toByteArray())));
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        }
        return ascii.count(key) > 0;
    };
}

bool isAtOrBelow(const QString &path, const QString &folder)
{
    return !folder.isEmpty() && (path == folder || path.startsWith(folder + QLatin1Char('/')));
}
}

ShellWatcher::ShellWatcher(SharedState &state, IFileChangeSource *source, QObject *parent)
    : QObject(parent), m_state(state), m_source(source), m_trashFolder(UserTrashFolder())
{
    if (!m_source)
        return;
    connect(m_source, &IFileChangeSource::fileChanged, this, &ShellWatcher::handleChange);
    connect(m_source, &IFileChangeSource::watchIncomplete, this, &ShellWatcher::reportShortfall);
}

ShellWatcher::~ShellWatcher()
{
    Stop();
}

bool ShellWatcher::Execute()
{
    Stop();
    if (!m_source || !m_state.settings || !Read(m_state.store(), Keys::ShellAsSource))
        return false;
    m_prevKind = -1;
    // The watching thread drops names whose extension is not selected before it does anything else for
    // them; ShellItemChanged reads the setting again for every path.
    if (m_source->start(selectedNameFilter(SelectedExtensionSet(m_state.store()))))
        return true;
    // Neither mechanism could watch anything: the program goes on without it, and says so.
    m_state.prompts->setStatusText(Translate(m_state, QStringLiteral("Could not register SHChangeNotify")));
    return false;
}

void ShellWatcher::Stop()
{
    if (m_source)
        m_source->stop();
}

bool ShellWatcher::isWatching() const
{
    return m_source && m_source->isRunning();
}

QString ShellWatcher::UserTrashFolder()
{
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                           + QStringLiteral("/Trash"));
}

bool ShellWatcher::IsTrashPath(const QString &path, const QString &trashFolder)
{
    if (path.toLower().contains(QLatin1String("recycle.bin")))
        return true;
    if (isAtOrBelow(QDir::cleanPath(path), trashFolder))
        return true;
    // A drive's own trash: "/.Trash/<uid>" or "/.Trash-<uid>" at its top.
    for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        if (part == QLatin1String(".Trash") || part.startsWith(QLatin1String(".Trash-")))
            return true;
    return false;
}

// A notice equal to the one before it (kind and both paths, letter case aside) that comes soon after it is
// dropped; either way it becomes the one before the next.
bool ShellWatcher::isRepeat(const FileChange &change)
{
    const int kind = int(change.kind);
    const QDateTime now = m_state.now();
    const bool repeat = kind == m_prevKind && change.oldPath.compare(m_prevPath1, Qt::CaseInsensitive) == 0
                        && change.path.compare(m_prevPath2, Qt::CaseInsensitive) == 0 && m_prevTime.isValid()
                        && m_prevTime.msecsTo(now) >= 0 && m_prevTime.msecsTo(now) <= kRepeatWindowMs;
    m_prevKind = kind;
    m_prevPath1 = change.oldPath;
    m_prevPath2 = change.path;
    if (!repeat)
        m_prevTime = now;
    return repeat;
}

void ShellWatcher::handleChange(const FileChange &change)
{
    if (isRepeat(change))
        return;
    // A rename is taken under its new name. A path already waiting is stored once, with what it holds then.
    if (!m_queue.contains(change.path))
        m_queue << change.path;
    if (!m_storing)
        storeQueued();
}

void ShellWatcher::storeQueued()
{
    m_storing = true;
    while (!m_queue.isEmpty()) {
        const QString path = m_queue.takeFirst();
        try {
            ShellItemChanged(path);
        } catch (const IoError &e) {
            // The user did not ask for this file (it may be a program's scratch file that went away during
            // the copy): the status bar says what failed, and no box waits for an answer meanwhile.
            m_state.prompts->setStatusText(e.message());
        }
    }
    m_storing = false;
}

bool ShellWatcher::ShellItemChanged(const QString &path)
{
    if ((isActive && !isActive()) || !m_state.settings || !Read(m_state.store(), Keys::ShellAsSource))
        return false;
    const QFileInfo info(path);
    if (info.isDir() || path.trimmed().isEmpty() || IsTrashPath(path, m_trashFolder))
        return false;
    // Gone again by now (an editor's temporary file): nothing to store, and no other item to mark as used.
    if (!info.exists())
        return false;
    if (!SelectedExtensionSet(m_state.store()).contains(ExtensionKey(info.fileName())))
        return false;
    // The program's own copies are written there: taking them would feed on itself.
    if (IsInsideOwnFolders(m_state.folders, path))
        return false;
    if (!RepositoryWritable(m_state)) {
        m_state.prompts->setStatusText(RepositoryUnavailableText(m_state));
        return false;
    }
    bool stored = false;
    try {
        stored = StoreFileOrFolder(m_state, path);
        if (stored) {
            TouchItem(m_state, false);
            m_state.UpdateHKMenu = true;
        }
    } catch (...) {
        emit passFinished();
        throw;
    }
    emit passFinished();
    return stored;
}

void ShellWatcher::reportShortfall(WatchShortfall shortfall, const QString &detail)
{
    if (m_shortfallsShown.contains(int(shortfall)))
        return;
    m_shortfallsShown.insert(int(shortfall));
    QString text;
    switch (shortfall) {
    case WatchShortfall::OutOfWatches:
        text = Translate(m_state, QStringLiteral("Files saved in some folders are not taken: the system's limit of "
                                                 "watched folders (fs.inotify.max_user_watches) is reached at"))
               + QLatin1Char(' ') + detail;
        break;
    case WatchShortfall::QueueOverflow:
        text = Translate(m_state, QStringLiteral("Some saved files were not taken: too many files changed at once"));
        break;
    }
    m_state.prompts->setStatusText(text);
}
