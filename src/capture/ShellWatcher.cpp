#include "ShellWatcher.h"

#include "FileItems.h"
#include "IncomingPaths.h"
#include "OpenedUserFile.h"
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
#include <QElapsedTimer>

#include <sys/stat.h>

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
    m_stepTimer.setSingleShot(true);
    connect(&m_stepTimer, &QTimer::timeout, this, [this] { storeSettled(); });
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
    m_shortfallsShown.clear();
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
    m_waiting.clear();
    m_dueOrder.clear();
    m_stepTimer.stop();
    m_burstStored = 0;
    m_progressShown = false;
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

qint64 ShellWatcher::nowMs() const
{
    return m_state.now().toMSecsSinceEpoch();
}

void ShellWatcher::wait(const QByteArray &key, const FileChange &change, qint64 dueMs)
{
    auto it = m_waiting.find(key);
    if (it == m_waiting.end()) {
        it = m_waiting.insert(key, Waiting{change, nowMs(), -1, m_dueOrder.end()});
    } else {
        // The latest notice tells what the file is now; a rename's former path stays known.
        const QString oldPath = it->change.oldPath;
        it->change = change;
        if (it->change.oldPath.isEmpty())
            it->change.oldPath = oldPath;
        m_dueOrder.erase(it->due);
    }
    it->due = m_dueOrder.emplace(std::min(dueMs, it->firstMs + kLongestWaitMs), key);
}

// Repeated notices of one path while it waits count once: the path is stored when they settle.
void ShellWatcher::handleChange(const FileChange &change)
{
    const QByteArray key = change.nativePath.isEmpty() ? QFile::encodeName(change.path) : change.nativePath;
    if (!m_waiting.contains(key) && m_waiting.size() >= kMaxWaiting) {
        // Told once for all the notices dropped in this turn of the event loop.
        if (m_droppedHere++ == 0)
            QTimer::singleShot(0, this, [this] {
                showDropped(QString::number(m_droppedHere));
                m_droppedHere = 0;
            });
        return;
    }
    wait(key, change, nowMs() + kSettleMs);
    planNextStep();
}

void ShellWatcher::planNextStep()
{
    if (m_storing)
        return; // the running step plans the next one when it ends
    if (m_dueOrder.empty()) {
        m_stepTimer.stop();
        return;
    }
    const qint64 wait = std::max<qint64>(0, m_dueOrder.begin()->first - nowMs());
    m_stepTimer.start(int(std::min<qint64>(wait, kLongestWaitMs)));
}

int ShellWatcher::storeSettled()
{
    if (m_storing)
        return 0;
    m_storing = true;
    m_reachedStore = false;
    QElapsedTimer step;
    step.start();
    int taken = 0, stored = 0;
    while (!m_dueOrder.empty() && taken < kFilesPerStep && step.elapsed() < kStepMs) {
        const qint64 now = nowMs();
        if (m_dueOrder.begin()->first > now)
            break;
        const QByteArray key = m_dueOrder.begin()->second;
        m_dueOrder.erase(m_dueOrder.begin());
        Waiting waiting = m_waiting.take(key);
        ++taken;
        Outcome outcome = Outcome::Skipped;
        try {
            outcome = takeFile(waiting.change);
        } catch (const IoError &e) {
            // The user did not ask for this file (it may be a program's scratch file that went away during
            // the copy): the status bar says what failed, and no box waits for an answer meanwhile.
            m_state.prompts->setStatusText(e.message());
        }
        if (outcome == Outcome::Stored)
            ++stored;
        if (outcome == Outcome::Busy && !m_waiting.contains(key)) {
            // Still written by its program: tried again a while later, unless it stays open for good.
            if (waiting.busySinceMs < 0)
                waiting.busySinceMs = now;
            if (now - waiting.busySinceMs < kBusyRetryMs) {
                waiting.firstMs = now;
                waiting.due = m_dueOrder.emplace(now + kSettleMs, key);
                m_waiting.insert(key, waiting);
            }
        }
    }
    m_storing = false;
    if (m_reachedStore)
        emit passFinished();
    showProgress(stored);
    planNextStep();
    return taken;
}

void ShellWatcher::showProgress(int storedNow)
{
    m_burstStored += storedNow;
    if (m_waiting.isEmpty()) {
        if (m_progressShown)
            m_state.prompts->setStatusText(Translate(m_state, QStringLiteral("Saved files stored:"))
                                           + QLatin1Char(' ') + QString::number(m_burstStored));
        m_burstStored = 0;
        m_progressShown = false;
        return;
    }
    // Only a backlog is worth a word: a file or two waiting for their writes to settle is not.
    if (m_progressShown || m_waiting.size() > kFilesPerStep) {
        m_progressShown = true;
        m_state.prompts->setStatusText(Translate(m_state, QStringLiteral("Storing saved files:")) + QLatin1Char(' ')
                                       + QString::number(m_burstStored) + QStringLiteral(" / ")
                                       + QString::number(m_burstStored + m_waiting.size()));
    }
}

bool ShellWatcher::ShellItemChanged(const QString &path)
{
    m_reachedStore = false;
    FileChange change;
    change.path = path;
    bool stored = false;
    try {
        stored = takeFile(change) == Outcome::Stored;
    } catch (...) {
        if (m_reachedStore)
            emit passFinished();
        throw;
    }
    if (m_reachedStore)
        emit passFinished();
    return stored;
}

ShellWatcher::Outcome ShellWatcher::takeFile(const FileChange &change)
{
    if ((isActive && !isActive()) || !m_state.settings || !Read(m_state.store(), Keys::ShellAsSource))
        return Outcome::Skipped;
    const QString &path = change.path;
    const QByteArray native = change.nativePath.isEmpty() ? QFile::encodeName(path) : change.nativePath;
    struct stat info;
    const bool exists = ::lstat(native.constData(), &info) == 0;
    if ((exists && S_ISDIR(info.st_mode)) || path.trimmed().isEmpty() || IsTrashPath(path, m_trashFolder))
        return Outcome::Skipped;
    // Gone again by now (an editor's temporary file): nothing to store, and no other item to mark as used.
    if (!exists)
        return Outcome::Skipped;
    if (!SelectedExtensionSet(m_state.store()).contains(ExtensionKey(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1))))
        return Outcome::Skipped;
    // The program's own copies are written there: taking them would feed on itself.
    if (IsInsideOwnFolders(m_state.folders, path))
        return Outcome::Skipped;
    // Only the user's own places and files: never another user's, never hidden ones, never through a link.
    if (!IsInWatchScope(native, roots) || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
        return Outcome::Skipped;
    const OpenedUserFile file(native, roots);
    if (!file.isOpen())
        return Outcome::Skipped;
    // Linked or found in place: its program may still be writing it; its close comes later, or not at all
    // under this name (a file written unnamed and then linked), so it is tried again.
    if (change.kind == FileChange::Kind::Created && file.isBeingWritten())
        return Outcome::Busy;
    if (!RepositoryWritable(m_state)) {
        m_state.prompts->setStatusText(RepositoryUnavailableText(m_state));
        return Outcome::Skipped;
    }
    m_reachedStore = true;
    if (!StoreOpenedFile(m_state, path, file.fd()))
        return Outcome::Skipped;
    TouchItem(m_state, false);
    return Outcome::Stored;
}

void ShellWatcher::showDropped(const QString &count)
{
    QString text = Translate(m_state, QStringLiteral("Some saved files were not taken: too many files changed at once"));
    if (!count.isEmpty())
        text += QStringLiteral(" (") + count + QLatin1Char(')');
    m_state.prompts->setStatusText(text);
}

void ShellWatcher::reportShortfall(WatchShortfall shortfall, const QString &detail)
{
    switch (shortfall) {
    case WatchShortfall::OutOfWatches:
        if (m_shortfallsShown.contains(int(shortfall)))
            return;
        m_shortfallsShown.insert(int(shortfall));
        m_state.prompts->setStatusText(
            Translate(m_state, QStringLiteral("Files saved in some folders are not taken: the system's limit of "
                                              "watched folders (fs.inotify.max_user_watches) is reached at"))
            + QLatin1Char(' ') + detail);
        break;
    case WatchShortfall::QueueOverflow:
        // Every time: each one is a new loss (the source tells at most once per delivery).
        showDropped(detail);
        break;
    }
}
