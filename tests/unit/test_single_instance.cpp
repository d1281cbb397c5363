/*
 * Tests of SingleInstance, which guards one working folder with a lock file in its settings folder
 * and signals through a server whose name comes from the working folder. A first acquire takes the
 * lock and a second one in the same folder signals the holder and backs off. A lock left by a
 * process that has ended is taken over, and a lock held by another live program is reported with
 * its holder. Each test builds its own Workspace, so folders and locks of different tests never
 * meet.
 */
#include "app/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// A temporary tree holding a working folder that ends in a slash, with its settings folder inside;
// the constructor makes the settings folder because the lock file is written there.
struct Workspace
{
    QTemporaryDir dir;
    // dir is declared first, so it already exists when working and settings are built from it.
    QString working = dir.filePath("data/");
    QString settings = working + "HoardlySettings/";
    Workspace() { QDir().mkpath(settings); }
};
}

TEST(SingleInstance, SecondStartSignalsTheFirstAndBacksOff)
{
    Workspace ws;
    SingleInstance first(ws.working, ws.settings);
    ASSERT_EQ(first.acquire(), SingleInstance::Acquired);
    EXPECT_TRUE(QFile::exists(ws.settings + "Hoardly.lock"));
    // The spy is in place before the second start, so the activation that start sends cannot be
    // missed.
    QSignalSpy activations(&first, &SingleInstance::activationRequested);

    {
        // The inner scope ends the second instance before the wait, so only the first one is left.
        SingleInstance second(ws.working, ws.settings);
        EXPECT_EQ(second.acquire(), SingleInstance::HandedOver);
    }
    // wait runs the event loop for up to 5000 ms, which gives the first instance the chance to
    // receive the handover.
    EXPECT_TRUE(activations.wait(5000));
    EXPECT_TRUE(QFile::exists(ws.settings + "Hoardly.lock")) << "the loser must not remove the holder's lock";

    // Another working folder is another instance.
    Workspace other;
    SingleInstance elsewhere(other.working, other.settings);
    EXPECT_EQ(elsewhere.acquire(), SingleInstance::Acquired);
}

TEST(SingleInstance, LockIsFreeAgainAfterTheHolderEnds)
{
    Workspace ws;
    {
        SingleInstance first(ws.working, ws.settings);
        ASSERT_EQ(first.acquire(), SingleInstance::Acquired);
    }
    // Ending the holder's scope must remove its lock file, so the next start in the folder
    // acquires it.
    EXPECT_FALSE(QFile::exists(ws.settings + "Hoardly.lock"));
    SingleInstance next(ws.working, ws.settings);
    EXPECT_EQ(next.acquire(), SingleInstance::Acquired);
}

TEST(SingleInstance, TakesOverTheLockOfAProcessThatIsGone)
{
    Workspace ws;
    QProcess gone;
    // true exits at once; its pid is read while it runs and then the process is waited out, so the
    // lock below names a process that no longer exists.
    gone.start(QStringLiteral("true"), {});
    ASSERT_TRUE(gone.waitForStarted());
    const qint64 pid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished());

    QFile lock(ws.settings + "Hoardly.lock");
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    // The lock is written in the layout the tests use: pid, program name and host name, one per
    // line.
    lock.write(QByteArray::number(pid) + "\nhoardly\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();

    SingleInstance instance(ws.working, ws.settings);
    EXPECT_EQ(instance.acquire(), SingleInstance::Acquired);
}

// A tool (hoardlyctl importing items) holds the lock and no Hoardly answers: the start must not end as if
// it had handed over to a running window, and it says who holds the folder.
TEST(SingleInstance, ALockHeldByAnotherProgramIsReportedWithItsHolder)
{
    Workspace ws;
    QProcess holder;
    // sleep keeps a live process, under a program name other than hoardly, for as long as the test
    // runs.
    holder.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(holder.waitForStarted());
    const qint64 pid = holder.processId();

    const QByteArray content = QByteArray::number(pid) + "\nsleep\n" + QSysInfo::machineHostName().toUtf8() + "\n";
    QFile lock(ws.settings + "Hoardly.lock");
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(content);
    lock.close();

    SingleInstance instance(ws.working, ws.settings);
    EXPECT_EQ(instance.acquire(), SingleInstance::HeldByOther);
    // The description joins the lock's name line and pid, for example pid 4242 gives "sleep,
    // process 4242".
    EXPECT_EQ(instance.holderDescription(), QStringLiteral("sleep, process %1").arg(pid));
    ASSERT_TRUE(lock.open(QIODevice::ReadOnly));
    EXPECT_EQ(lock.readAll(), content) << "the holder's lock stays as it is";
    lock.close();

    // The holder is killed so the test leaves no process running.
    holder.kill();
    holder.waitForFinished();
}

TEST(SingleInstance, ServerNameDependsOnTheWorkingFolder)
{
    // The name is a function of the path: the same path gives the same name, another path another
    // name.
    EXPECT_EQ(SingleInstance::serverName("/a/data/"), SingleInstance::serverName("/a/data/"));
    EXPECT_NE(SingleInstance::serverName("/a/data/"), SingleInstance::serverName("/b/data/"));
    EXPECT_TRUE(SingleInstance::serverName("/a/data/").startsWith("hoardly-"));
}
