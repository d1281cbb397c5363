// The program set is swapped so that a kill at any step leaves a folder that starts, old or new: each
// case stops the swap (or the undoing of it) after one step, as kill -9 would, and lets the next start
// repair the folder.
#include "update/ProgramSwap.h"
#include "update/ReleaseArchive.h"
#include "update/Updater.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <zip.h>

#include <gtest/gtest.h>

namespace {
// A file that cannot be opened reads as <missing>, which setInFolder takes to mean the file is
// absent.
QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void write(const QString &path, const QByteArray &data)
{
    QFile file(path);
    // An ASSERT here ends only this helper, not the calling test.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(data);
}

class ProgramSwapTest : public ::testing::Test
{
protected:
    // Every program-set file gets old followed by its own name, so each file can be traced to its
    // set. The data file stands for user data that no swap or repair may touch. Looping tests call
    // SetUp again to rewrite the same folder.
    void SetUp() override
    {
        folder = dir.path() + QLatin1Char('/');
        for (const QString &name : ProgramSetNames())
            write(folder + name, "old " + name.toUtf8());
        write(folder + QStringLiteral("data-file"), "the user's");
    }
    void stage(const QStringList &names)
    {
        // Each step is asserted: preparing the staging folder, writing the named files with new
        // content, and installing the updater.
        QString problem;
        ASSERT_TRUE(PrepareStaging(folder, &problem)) << problem.toStdString();
        for (const QString &name : names)
            write(StagingFolder(folder) + name, "new " + name.toUtf8());
        ASSERT_TRUE(InstallUpdater(folder, &problem)) << problem.toStdString();
    }
    // "old", "new" or "mixed": what the program set in the folder is.
    QString setInFolder(const QStringList &newNames) const
    {
        // A file counts as new when it holds new content and is in the new set, or when it is
        // absent and the new set lacks it. Old content counts as old. Anything else, or both kinds
        // at once, is mixed, as when an optional file left with old content sits beside new
        // required files.
        bool anyOld = false, anyNew = false;
        for (const QString &name : ProgramSetNames()) {
            const QByteArray content = read(folder + name);
            if (content == "old " + name.toUtf8())
                anyOld = true;
            else if (content == "new " + name.toUtf8() && newNames.contains(name))
                anyNew = true;
            else if (content == "<missing>" && !newNames.contains(name))
                anyNew = true; // the new set has no such file
            else
                return QStringLiteral("mixed");
        }
        return anyOld && anyNew ? QStringLiteral("mixed") : anyNew ? QStringLiteral("new") : QStringLiteral("old");
    }
    QStringList updateLeftovers() const
    {
        // Any staging folder, backup folder, updater or journal still on disk counts as a
        // leftover.
        QStringList found;
        for (const QString &path : {StagingFolder(folder), BackupFolder(folder), UpdaterPath(folder), JournalPath(folder)})
            if (QFileInfo::exists(path))
                found << QFileInfo(path).fileName();
        return found;
    }
    static StepHook stopAt(const QString &step)
    {
        // The hook gets each step's name and stops the run where it returns false, so this stops
        // exactly at the named step and lets all others run.
        return [step](const QString &now) { return now != step; };
    }

    QTemporaryDir dir;
    QString folder;
};

TEST_F(ProgramSwapTest, AKillAtAnyStepOfTheSwapStartsOldOrNew)
{
    // Both a full new set and one with only the required names are tried, so the steps also
    // include removing the files the new set lacks.
    const QList<QStringList> newSets = {ProgramSetNames(), RequiredProgramNames()};
    for (const QStringList &newSet : newSets) {
        QStringList steps = {QStringLiteral("backed up"), QStringLiteral("journaled")};
        for (const QString &name : ProgramSetNames())
            steps << (newSet.contains(name) ? QStringLiteral("moved ") : QStringLiteral("removed ")) + name;
        for (const QString &step : steps) {
            // Each step starts from a fresh old set and a freshly staged new one.
            SetUp();
            stage(newSet);
            const SwapResult swap = SwapInStagedSet(folder, stopAt(step));
            ASSERT_TRUE(swap.stopped) << step.toStdString();

            const RepairOutcome repair = RepairUpdateAtStart(folder);
            // Only a stop at the step compared here counts as a finished swap, which must wait for
            // the new program's start. A stop right after the backup, before the journal, needs
            // only cleaning, and every other stop must be rolled back.
            const bool complete = step == QStringLiteral("moved hoardly");
            const std::string label = step.toStdString() + " / " + newSet.join(QLatin1Char(',')).toStdString();
            EXPECT_EQ(repair, complete ? RepairOutcome::AwaitingStart
                                       : step == QStringLiteral("backed up") ? RepairOutcome::Cleaned
                                                                             : RepairOutcome::RolledBack)
                << label;
            if (complete) {
                EXPECT_EQ(setInFolder(newSet), QStringLiteral("new")) << label;
                // Once committed, the new set stays, and the leftovers check below shows the
                // backup is gone.
                CommitUpdate(folder);
                EXPECT_EQ(setInFolder(newSet), QStringLiteral("new")) << label;
            } else {
                EXPECT_EQ(setInFolder(newSet), QStringLiteral("old")) << label;
            }
            EXPECT_EQ(updateLeftovers(), QStringList()) << label;
            EXPECT_EQ(read(folder + QStringLiteral("data-file")), QByteArray("the user's"));
            // A second repair must find nothing to do.
            EXPECT_EQ(RepairUpdateAtStart(folder), RepairOutcome::Nothing) << label;
        }
    }
}

TEST_F(ProgramSwapTest, AKillWhileUndoingGoesOnUndoingAtTheNextStart)
{
    // The undo is stopped at each of its steps in turn, after a swap that completed with only the
    // required names.
    QStringList steps = {QStringLiteral("rollback journaled"), QStringLiteral("rollback done")};
    for (const QString &name : ProgramSetNames())
        steps << QStringLiteral("restored ") + name;
    for (const QString &step : steps) {
        // An empty stop means the next start repairs straight through. The other value cuts that
        // first repair short at one restore as well, so two starts in a row must finish the undo.
        for (const QString &repairStop : {QString(), QStringLiteral("restored hoardlyctl")}) {
            SetUp();
            stage(RequiredProgramNames());
            ASSERT_TRUE(SwapInStagedSet(folder).ok);
            ASSERT_TRUE(RollBackUpdate(folder, stopAt(step)).stopped) << step.toStdString();
            // The repair itself may be cut short too, and the start after it finishes the job.
            if (!repairStop.isEmpty())
                RepairUpdateAtStart(folder, stopAt(repairStop));
            const RepairOutcome repair = RepairUpdateAtStart(folder);
            const std::string label = step.toStdString() + " / " + repairStop.toStdString();
            // The interrupted undo must lead back to the old set, never to waiting for a start or
            // to reporting a running updater.
            EXPECT_NE(repair, RepairOutcome::AwaitingStart) << label;
            EXPECT_NE(repair, RepairOutcome::Busy) << label;
            EXPECT_EQ(setInFolder(RequiredProgramNames()), QStringLiteral("old")) << label;
            EXPECT_EQ(updateLeftovers(), QStringList()) << label;
        }
    }
}

TEST_F(ProgramSwapTest, AnIncompleteStagedSetIsNeverSwappedIn)
{
    // One file is not a whole set, so the swap refuses without touching the program files, and the
    // next start only cleans up.
    stage({QStringLiteral("hoardly")});
    const SwapResult swap = SwapInStagedSet(folder);
    EXPECT_FALSE(swap.ok);
    EXPECT_EQ(setInFolder(ProgramSetNames()), QStringLiteral("old"));
    EXPECT_EQ(RepairUpdateAtStart(folder), RepairOutcome::Cleaned);
    EXPECT_EQ(updateLeftovers(), QStringList());
}

TEST_F(ProgramSwapTest, ARunningUpdaterIsLeftAlone)
{
    stage(ProgramSetNames());
    // Stopping at a middle move leaves old and new files side by side.
    ASSERT_TRUE(SwapInStagedSet(folder, stopAt(QStringLiteral("moved hoardlyctl"))).stopped);
    {
        // While this lock is held, the repair must report Busy and change nothing, so the folder
        // stays mixed. Once the block ends, the repair rolls back.
        UpdateLock updater(folder, false);
        ASSERT_TRUE(updater.held());
        EXPECT_EQ(RepairUpdateAtStart(folder), RepairOutcome::Busy);
        EXPECT_EQ(setInFolder(ProgramSetNames()), QStringLiteral("mixed"));
    }
    EXPECT_EQ(RepairUpdateAtStart(folder), RepairOutcome::RolledBack);
    EXPECT_EQ(setInFolder(ProgramSetNames()), QStringLiteral("old"));
}

TEST_F(ProgramSwapTest, TheUpdaterKeepsTheOldSetUntilTheNewOneHasStarted)
{
    enum class NewProgram { Confirms, CannotStart, EndsAtOnce };
    struct Case
    {
        const char *name;
        bool oldEnds;
        NewProgram newProgram;
        int exitCode;
        const char *set;
    };
    const QList<Case> cases = {
        {"new version starts", true, NewProgram::Confirms, 0, "new"},
        {"new version cannot start", true, NewProgram::CannotStart, 3, "old"},
        {"new version ends before it started", true, NewProgram::EndsAtOnce, 3, "old"},
        {"old version never ends", false, NewProgram::Confirms, 1, "old"},
    };
    for (const Case &c : cases) {
        SetUp();
        stage(ProgramSetNames());
        QStringList started;
        UpdaterEnvironment environment;
        // Sleep does nothing, so both waits run without real delay.
        environment.waitForOldMs = 1000;
        environment.waitForConfirmationMs = 1000;
        environment.sleep = [](int) {};
        // Only pid 4242, the one named after --after, can be running, and only when the old
        // program never ends; every started program reads as already gone.
        environment.running = [&c](qint64 pid) { return pid == 4242 ? !c.oldEnds : false; };
        // The callback records the content of each program it starts, so the sets can be told
        // apart. The first start is the new program and any later one is the old program again. In
        // the confirming case it repairs, which must give AwaitingStart, and then commits, all
        // inside the callback.
        environment.start = [&](const QString &program, const QString &, qint64 *pid) {
            started << read(program);
            *pid = 5000 + started.size();
            if (started.size() > 1)
                return true; // the old program, started again
            if (c.newProgram == NewProgram::CannotStart)
                return false;
            if (c.newProgram == NewProgram::Confirms) {
                EXPECT_EQ(RepairUpdateAtStart(folder), RepairOutcome::AwaitingStart);
                CommitUpdate(folder);
            }
            return true;
        };
        // Exit code 0 means the new set was kept, 3 that it was rolled back and the old program
        // started again, and 1 that the old program never ended.
        const int code = RunUpdater(folder, {QStringLiteral("hup"), QStringLiteral("--after"), QStringLiteral("4242")}, environment);
        EXPECT_EQ(code, c.exitCode) << c.name;
        EXPECT_EQ(setInFolder(ProgramSetNames()), QLatin1String(c.set)) << c.name;
        if (c.exitCode == 0) {
            EXPECT_EQ(started, QStringList{QStringLiteral("new hoardly")}) << c.name;
        }
        if (c.exitCode == 3) {
            EXPECT_EQ(started.last(), QStringLiteral("old hoardly")) << c.name;
        }
        // Whatever happened, the next start leaves a clean folder with a whole set.
        RepairUpdateAtStart(folder);
        EXPECT_EQ(updateLeftovers(), QStringList()) << c.name;
    }
}

// The release archive: only the program set's plain names, all required ones, modes of our choosing.
void makeZip(const QString &path, const QList<QPair<QByteArray, QByteArray>> &entries)
{
    int error = 0;
    // ZIP_TRUNCATE makes each case replace the previous archive.
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const auto &[name, data] : entries) {
        // The buffer is not freed by libzip and must only outlive zip_close, which writes it; the
        // entries list does outlive it.
        zip_source_t *source = zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0);
        zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

TEST(ReleaseArchive, OnlyTheProgramSetIsUnpacked)
{
    QTemporaryDir dir;
    const QByteArray program = "\x7f" "ELF program";
    struct Case
    {
        const char *name;
        QList<QPair<QByteArray, QByteArray>> entries;
        bool ok;
    };
    const QList<Case> cases = {
        {"whole set", {{"hoardly", program}, {"hoardlyctl", program}, {"libhoardly_webview.so", program}}, true},
        {"without the module", {{"hoardly", program}, {"hoardlyctl", program}}, true},
        {"without hoardlyctl", {{"hoardly", program}}, false},
        {"a path out of the folder", {{"hoardly", program}, {"hoardlyctl", program}, {"../hoardly", program}}, false},
        {"a sub-folder", {{"hoardly", program}, {"hoardlyctl", program}, {"lib/libhoardly_webview.so", program}}, false},
        {"an absolute path", {{"/tmp/hoardly", program}, {"hoardlyctl", program}}, false},
        {"a stranger", {{"hoardly", program}, {"hoardlyctl", program}, {"run-me.sh", program}}, false},
        {"another letter case", {{"Hoardly", program}, {"hoardlyctl", program}}, false},
        {"empty archive", {}, false},
    };
    for (const Case &c : cases) {
        const QString archive = dir.filePath(QStringLiteral("release.zip"));
        makeZip(archive, c.entries);
        const QString target = dir.filePath(QStringLiteral("staged"));
        // Each case unpacks into a freshly emptied target folder.
        QDir(target).removeRecursively();
        QDir().mkpath(target);
        const UnpackResult result = UnpackRelease(archive, target);
        EXPECT_EQ(result.ok, c.ok) << c.name << ": " << result.problem.toStdString();
        if (!c.ok) {
            EXPECT_FALSE(result.problem.isEmpty()) << c.name;
            // A refused archive must leave the target empty and nothing beside it, so an entry
            // climbing out with .. cannot have landed in the parent folder.
            EXPECT_TRUE(QDir(target).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) << c.name;
            EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("hoardly")))) << c.name;
            continue;
        }
        EXPECT_EQ(read(target + QStringLiteral("/hoardly")), program);
        // Both programs must come out executable, and the library, when present, must not.
        EXPECT_TRUE(QFileInfo(target + QStringLiteral("/hoardly")).isExecutable());
        EXPECT_TRUE(QFileInfo(target + QStringLiteral("/hoardlyctl")).isExecutable());
        if (QFileInfo::exists(target + QStringLiteral("/libhoardly_webview.so"))) {
            EXPECT_FALSE(QFileInfo(target + QStringLiteral("/libhoardly_webview.so")).isExecutable());
        }
    }

    // Not a ZIP at all (an error page that got through would be refused by its signature first).
    const QString page = dir.filePath(QStringLiteral("page.zip"));
    write(page, "<html>Not found</html>");
    const QString target = dir.filePath(QStringLiteral("staged2"));
    QDir().mkpath(target);
    EXPECT_FALSE(UnpackRelease(page, target).ok);
}
}
