#include "app/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
struct Workspace
{
    QTemporaryDir dir;
    QString working = dir.filePath("data/");
    QString settings = working + "HoardlySettings/";
    Workspace() { QDir().mkpath(settings); }
};
}

TEST(SingleInstance, SecondStartSignalsTheFirstAndBacksOff)
{
    Workspace ws;
    SingleInstance first(ws.working, ws.settings);
    ASSERT_TRUE(first.acquire());
    EXPECT_TRUE(QFile::exists(ws.settings + "Hoardly.lock"));
    QSignalSpy activations(&first, &SingleInstance::activationRequested);

    {
        SingleInstance second(ws.working, ws.settings);
        EXPECT_FALSE(second.acquire());
    }
    EXPECT_TRUE(activations.wait(5000));
    EXPECT_TRUE(QFile::exists(ws.settings + "Hoardly.lock")) << "the loser must not remove the holder's lock";

    // Another working folder is another instance.
    Workspace other;
    SingleInstance elsewhere(other.working, other.settings);
    EXPECT_TRUE(elsewhere.acquire());
}

TEST(SingleInstance, LockIsFreeAgainAfterTheHolderEnds)
{
    Workspace ws;
    {
        SingleInstance first(ws.working, ws.settings);
        ASSERT_TRUE(first.acquire());
    }
    EXPECT_FALSE(QFile::exists(ws.settings + "Hoardly.lock"));
    SingleInstance next(ws.working, ws.settings);
    EXPECT_TRUE(next.acquire());
}

TEST(SingleInstance, TakesOverTheLockOfAProcessThatIsGone)
{
    Workspace ws;
    QProcess gone;
    gone.start(QStringLiteral("true"), {});
    ASSERT_TRUE(gone.waitForStarted());
    const qint64 pid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished());

    QFile lock(ws.settings + "Hoardly.lock");
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(pid) + "\nhoardly\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();

    SingleInstance instance(ws.working, ws.settings);
    EXPECT_TRUE(instance.acquire());
}

TEST(SingleInstance, ServerNameDependsOnTheWorkingFolder)
{
    EXPECT_EQ(SingleInstance::serverName("/a/data/"), SingleInstance::serverName("/a/data/"));
    EXPECT_NE(SingleInstance::serverName("/a/data/"), SingleInstance::serverName("/b/data/"));
    EXPECT_TRUE(SingleInstance::serverName("/a/data/").startsWith("hoardly-"));
}
