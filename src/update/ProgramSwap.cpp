/*
 * Replaces the program's file set in place so that a kill at any step can be undone or finished at
 * the next start. The new set waits in newversion/ and the old one is kept in oldversion/ as hard
 * links. The journal update-state records the action along with the old and new names.
 * SwapInStagedSet fills these in that order, CommitUpdate or RollBackUpdate clear them, and
 * RepairUpdateAtStart chooses between them from what it finds. A StepHook is asked after each
 * durable step and stops the run when it returns false. Paths are built by concatenation, so
 * programFolder must end with "/".
 */
#include "ProgramSwap.h"

#include "ReleaseArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QByteArray native(const QString &path) { return QFile::encodeName(path); }

// Uses lstat, so a symbolic link counts as present even when its target is missing.
bool exists(const QString &path)
{
    struct stat info;
    return ::lstat(native(path).constData(), &info) == 0;
}

// rename(2) replaces an existing target in a single step.
bool renameOver(const QString &from, const QString &to) { return ::rename(native(from).constData(), native(to).constData()) == 0; }

// fsync on the directory makes created, renamed and removed entries durable; a folder that cannot
// be opened is skipped.
void syncFolder(const QString &folder)
{
    const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

QString errnoText() { return QString::fromLocal8Bit(strerror(errno)); }

// True means stop: a hook is set and it returned false. With no hook, nothing stops.
bool stop(const StepHook &hook, const QString &step) { return hook && !hook(step); }

// The journal: the first line says what is under way ("swap" or "rollback"), then the old set's names
// and the new set's names.
struct Journal
{
    QString action;
    QStringList oldNames;
    QStringList newNames;
    bool valid = false;
};

// Reads at most 4096 bytes and needs three lines; an unknown action or any name outside
// ProgramSetNames leaves valid false. Example: "swap", "old: a b", "new: a" is valid when a and b
// are program names. "old:" alone gives an empty list and is still valid, because SkipEmptyParts
// drops the blanks.
Journal readJournal(const QString &programFolder)
{
    Journal journal;
    QFile file(JournalPath(programFolder));
    if (!file.open(QIODevice::ReadOnly))
        return journal;
    const QStringList lines = QString::fromUtf8(file.read(4096)).split(QLatin1Char('\n'));
    if (lines.size() < 3)
        return journal;
    const QStringList known = ProgramSetNames();
    auto names = [&known](const QString &line, const QString &prefix, QStringList &into) {
        if (!line.startsWith(prefix))
            return false;
        for (const QString &name : line.mid(prefix.size()).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (!known.contains(name))
                return false;
            into << name;
        }
        return true;
    };
    journal.action = lines.at(0).trimmed();
    journal.valid = (journal.action == QLatin1String("swap") || journal.action == QLatin1String("rollback")) &&
                    names(lines.at(1), QStringLiteral("old:"), journal.oldNames) &&
                    names(lines.at(2), QStringLiteral("new:"), journal.newNames);
    return journal;
}

bool writeJournal(const QString &programFolder, const Journal &journal)
{
    // QSaveFile writes a temporary file and renames it over the journal on commit, so a reader
    // sees either the old journal or the whole new one; the folder sync then makes the rename
    // durable.
    QSaveFile file(JournalPath(programFolder));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(journal.action.toUtf8() + '\n');
    file.write("old: " + journal.oldNames.join(QLatin1Char(' ')).toUtf8() + '\n');
    file.write("new: " + journal.newNames.join(QLatin1Char(' ')).toUtf8() + '\n');
    if (!file.commit())
        return false;
    syncFolder(programFolder);
    return true;
}

void removeUpdateFiles(const QString &programFolder)
{
    QDir(StagingFolder(programFolder)).removeRecursively();
    QDir(BackupFolder(programFolder)).removeRecursively();
    QFile::remove(UpdaterPath(programFolder));
    QFile::remove(DownloadPath(programFolder));
    // Unfinished downloads of the release (the client's temporary names).
    const QString download = QFileInfo(DownloadPath(programFolder)).fileName();
    QDir folder(programFolder);
    for (const QString &name : folder.entryList({QLatin1Char('.') + download + QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden))
        folder.remove(name);
    syncFolder(programFolder);
}

QStringList presentProgramFiles(const QString &folder)
{
    QStringList names;
    for (const QString &name : ProgramSetNames())
        if (exists(folder + name))
            names << name;
    return names;
}
}

QString StagingFolder(const QString &programFolder) { return programFolder + QStringLiteral("newversion/"); }
QString BackupFolder(const QString &programFolder) { return programFolder + QStringLiteral("oldversion/"); }
QString UpdaterPath(const QString &programFolder) { return programFolder + QStringLiteral("hup"); }
QString JournalPath(const QString &programFolder) { return programFolder + QStringLiteral("update-state"); }
QString DownloadPath(const QString &programFolder) { return programFolder + QStringLiteral("newversion.zip"); }

bool IsUpdaterName(const QString &executableFileName)
{
    return executableFileName.toLower() == QLatin1String("hup");
}

// The lock is flock on update.lock, and O_NOFOLLOW refuses a symbolic link there. Without wait,
// LOCK_NB fails at once when another process holds the lock. Any failure leaves m_fd at -1, and
// closing the descriptor releases the lock.
UpdateLock::UpdateLock(const QString &programFolder, bool wait)
{
    m_fd = ::open(native(programFolder + QStringLiteral("update.lock")).constData(),
                  O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (m_fd >= 0 && ::flock(m_fd, LOCK_EX | (wait ? 0 : LOCK_NB)) != 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

UpdateLock::~UpdateLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool PrepareStaging(const QString &programFolder, QString *problem)
{
    const QString staging = StagingFolder(programFolder);
    // A leftover staging folder is removed first so that mkdir starts from nothing; mode 0700
    // keeps the folder to its owner.
    QDir(staging).removeRecursively();
    if (::mkdir(native(staging).constData(), 0700) != 0) {
        *problem = QStringLiteral("Could not create %1: %2").arg(staging, errnoText());
        return false;
    }
    return true;
}

// Copies the staged main program file to the updater path in 1 MiB chunks and gives it mode 0755.
bool InstallUpdater(const QString &programFolder, QString *problem)
{
    QFile source(StagingFolder(programFolder) + QStringLiteral("hoardly"));
    QSaveFile target(UpdaterPath(programFolder));
    if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly)) {
        *problem = QStringLiteral("Could not create the updater: %1").arg(source.isOpen() ? target.errorString() : source.errorString());
        return false;
    }
    QByteArray buffer;
    while (!(buffer = source.read(1 << 20)).isEmpty())
        target.write(buffer);
    target.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                          QFile::ReadOther | QFile::ExeOther);
    // read returns empty on an error just as at the end of the file, so the source error is
    // checked after the loop; commit replaces the target only when every write succeeded.
    if (source.error() != QFileDevice::NoError || !target.commit()) {
        *problem = QStringLiteral("Could not create the updater: %1").arg(target.errorString());
        return false;
    }
    return true;
}

SwapResult SwapInStagedSet(const QString &programFolder, const StepHook &hook)
{
    SwapResult result;
    const QString staging = StagingFolder(programFolder);
    const QString backup = BackupFolder(programFolder);
    Journal journal;
    journal.action = QStringLiteral("swap");
    // Both lists are taken before anything changes, and a missing required name ends the swap here
    // with nothing touched.
    journal.oldNames = presentProgramFiles(programFolder);
    journal.newNames = presentProgramFiles(staging);
    for (const QString &name : RequiredProgramNames()) {
        if (!journal.newNames.contains(name)) {
            result.problem = QStringLiteral("The new version is incomplete.");
            return result;
        }
    }

    // The old set stays reachable under oldversion/ (hard links: no copy, same files).
    QDir(backup).removeRecursively();
    if (::mkdir(native(backup).constData(), 0700) != 0) {
        result.problem = QStringLiteral("Could not create %1: %2").arg(backup, errnoText());
        return result;
    }
    for (const QString &name : journal.oldNames) {
        // A hard link costs no space; where linking fails, a copy is made instead. If both fail,
        // the half-filled backup is removed.
        if (::link(native(programFolder + name).constData(), native(backup + name).constData()) != 0 &&
            !QFile::copy(programFolder + name, backup + name)) {
            result.problem = QStringLiteral("Could not keep the old %1: %2").arg(name, errnoText());
            QDir(backup).removeRecursively();
            return result;
        }
    }
    syncFolder(backup);
    // If the swap stops here, no journal exists yet, so RepairUpdateAtStart finds none and only
    // removes the update files.
    if (stop(hook, QStringLiteral("backed up"))) {
        result.stopped = true;
        return result;
    }
    // Written only after the backup is complete, so a valid swap journal has the whole old set
    // behind it.
    if (!writeJournal(programFolder, journal)) {
        result.problem = QStringLiteral("Could not write %1.").arg(JournalPath(programFolder));
        QDir(backup).removeRecursively();
        return result;
    }
    if (stop(hook, QStringLiteral("journaled"))) {
        result.stopped = true;
        return result;
    }
    // Files the new set no longer has go first; the main program moves last, so that while it is still
    // in newversion/ the journal reads as "cut short".
    for (const QString &name : journal.oldNames) {
        if (journal.newNames.contains(name))
            continue;
        ::unlink(native(programFolder + name).constData());
        if (stop(hook, QStringLiteral("removed ") + name)) {
            result.stopped = true;
            return result;
        }
    }
    // Moves follow the ProgramSetNames order, which puts the main program last. Each rename is
    // synced before the hook is asked, and a failed rename rolls back at once.
    for (const QString &name : ProgramSetNames()) {
        if (!journal.newNames.contains(name))
            continue;
        if (!renameOver(staging + name, programFolder + name)) {
            result.problem = QStringLiteral("Could not put the new %1 in place: %2").arg(name, errnoText());
            RollBackUpdate(programFolder);
            return result;
        }
        syncFolder(programFolder);
        if (stop(hook, QStringLiteral("moved ") + name)) {
            result.stopped = true;
            return result;
        }
    }
    // The journal and the backup stay until CommitUpdate; a start in this state gets AwaitingStart
    // from RepairUpdateAtStart.
    result.ok = true;
    return result;
}

SwapResult RollBackUpdate(const QString &programFolder, const StepHook &hook)
{
    SwapResult result;
    Journal journal = readJournal(programFolder);
    const QString backup = BackupFolder(programFolder);
    if (!journal.valid) {
        // Without a readable journal only what was kept is put back; nothing else is removed.
        for (const QString &name : presentProgramFiles(backup))
            renameOver(backup + name, programFolder + name);
        QFile::remove(JournalPath(programFolder));
        removeUpdateFiles(programFolder);
        result.ok = true;
        return result;
    }
    // From here on the journal says "rollback", so a start after a kill goes on undoing.
    if (journal.action != QLatin1String("rollback")) {
        journal.action = QStringLiteral("rollback");
        if (!writeJournal(programFolder, journal)) {
            result.problem = QStringLiteral("Could not write %1.").arg(JournalPath(programFolder));
            return result;
        }
        if (stop(hook, QStringLiteral("rollback journaled"))) {
            result.stopped = true;
            return result;
        }
    }
    // For each name: a backed-up file moves back over whatever is in place, and a file only the
    // new set had is deleted. A name in the old set but missing from the backup was already moved
    // back by an earlier rollback that was cut short, so it is left alone.
    for (const QString &name : ProgramSetNames()) {
        if (exists(backup + name)) {
            if (!renameOver(backup + name, programFolder + name)) {
                result.problem = QStringLiteral("Could not put the old %1 back: %2").arg(name, errnoText());
                return result;
            }
        } else if (!journal.oldNames.contains(name)) {
            // Only the new set had it.
            ::unlink(native(programFolder + name).constData());
        }
        syncFolder(programFolder);
        if (stop(hook, QStringLiteral("restored ") + name)) {
            result.stopped = true;
            return result;
        }
    }
    // The journal goes before the update files, so after a kill from here on the next start finds
    // no journal and only cleans up.
    QFile::remove(JournalPath(programFolder));
    syncFolder(programFolder);
    if (stop(hook, QStringLiteral("rollback done"))) {
        result.stopped = true;
        return result;
    }
    removeUpdateFiles(programFolder);
    result.ok = true;
    return result;
}

void CommitUpdate(const QString &programFolder)
{
    // The backup goes before the journal: a kill in between still reads as "new set in place".
    QDir(BackupFolder(programFolder)).removeRecursively();
    QFile::remove(JournalPath(programFolder));
    syncFolder(programFolder);
    removeUpdateFiles(programFolder);
}

RepairOutcome RepairUpdateAtStart(const QString &programFolder, const StepHook &hook)
{
    // Without any leftover, nothing is locked or read.
    const bool anything = exists(JournalPath(programFolder)) || exists(StagingFolder(programFolder)) ||
                          exists(BackupFolder(programFolder)) || exists(UpdaterPath(programFolder)) ||
                          exists(DownloadPath(programFolder));
    if (!anything)
        return RepairOutcome::Nothing;
    // Does not wait: if another process holds the lock, the result is Busy.
    UpdateLock lock(programFolder, false);
    if (!lock.held())
        return RepairOutcome::Busy;
    const Journal journal = readJournal(programFolder);
    // No journal means the swap never wrote one, or a commit or rollback removed it, so only the
    // leftovers are cleaned.
    if (!exists(JournalPath(programFolder))) {
        removeUpdateFiles(programFolder);
        return RepairOutcome::Cleaned;
    }
    // Example: after a kill following the move of a file that comes before the main program, the
    // staged main program is still in newversion/, so the update is undone. Once the main program
    // has moved and the journal still says swap, the new set is complete and the caller decides.
    const bool cutShort = !journal.valid || journal.action == QLatin1String("rollback") ||
                          exists(StagingFolder(programFolder) + QStringLiteral("hoardly"));
    if (cutShort) {
        if (!journal.valid && !exists(BackupFolder(programFolder))) {
            // A journal that cannot be read and nothing to restore: the files were never touched.
            QFile::remove(JournalPath(programFolder));
            removeUpdateFiles(programFolder);
            return RepairOutcome::Cleaned;
        }
        RollBackUpdate(programFolder, hook);
        return RepairOutcome::RolledBack;
    }
    return RepairOutcome::AwaitingStart;
}
