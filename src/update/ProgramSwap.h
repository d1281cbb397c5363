#pragma once
#include <QString>
#include <QStringList>

#include <functional>

// Replacing the portable program folder's files (ProgramSetNames()) as one set. Every step leaves the
// folder in a state that the next start can finish or undo, so that a program always starts, old or new:
//
//  1. the running program unpacks the verified release into "newversion/" and copies its program to "hup";
//  2. "hup" (the updater, once the old program has ended) links the current set into "oldversion/",
//  3. writes the journal "update-state" (the old and the new names),
//  4. renames the new files into place, the main program last, and starts it;
//  5. the new program, once started, removes "oldversion/", "newversion/", "hup" and the journal.
//
// At each start RepairUpdateAtStart looks at what is left: no journal means the old set was never touched
// (left-overs are removed); a journal while "newversion/hoardly" is still there, or one that says
// "rollback", means the swap was cut short and the old set is put back; otherwise the new set is in place
// and waits for its start to be confirmed (CommitUpdate). All steps are renames within the folder.

// The folders and files of an update in the program folder (which ends in "/").
QString StagingFolder(const QString &programFolder);   // "newversion/"
QString BackupFolder(const QString &programFolder);    // "oldversion/"
QString UpdaterPath(const QString &programFolder);     // "hup"
QString JournalPath(const QString &programFolder);     // "update-state"
QString DownloadPath(const QString &programFolder);    // "newversion.zip", the verified release

// Whether an executable of that file name runs as the updater ("hup" in any letter case).
bool IsUpdaterName(const QString &executableFileName);

// Tests stop a step sequence at a named point, as a kill -9 would: the hook returns false to stop there.
using StepHook = std::function<bool(const QString &step)>;

struct SwapResult
{
    bool ok = false;
    bool stopped = false; // the hook stopped it
    QString problem;      // not ok: why (the old set is back in place)
};

// 1. An empty "newversion/" (0700) for the release to be unpacked into. False with problem when it cannot be made.
bool PrepareStaging(const QString &programFolder, QString *problem);
// 1. The staged program copied to "hup" (0755), written whole.
bool InstallUpdater(const QString &programFolder, QString *problem);

// 2.-4. Moves the staged set into place. On failure the old set is put back.
SwapResult SwapInStagedSet(const QString &programFolder, const StepHook &hook = {});
// Puts the old set back from "oldversion/" (also halfway through), then removes the update's files.
SwapResult RollBackUpdate(const QString &programFolder, const StepHook &hook = {});
// 5. The new set has started: the old set and the update's files go.
void CommitUpdate(const QString &programFolder);

enum class RepairOutcome {
    Nothing,        // no update was under way
    Cleaned,        // left-overs of an update that never touched the program files were removed
    RolledBack,     // a swap cut short was undone: the old set is in place
    AwaitingStart,  // the new set is in place; CommitUpdate once this start succeeded
    Busy,           // an updater is working on the folder right now; nothing was touched
};
RepairOutcome RepairUpdateAtStart(const QString &programFolder, const StepHook &hook = {});

// Holds the folder's update lock (an flock on "update.lock") for its lifetime.
class UpdateLock
{
public:
    // wait false: gives up at once when another process holds it.
    UpdateLock(const QString &programFolder, bool wait);
    ~UpdateLock();
    UpdateLock(const UpdateLock &) = delete;
    UpdateLock &operator=(const UpdateLock &) = delete;
    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};
