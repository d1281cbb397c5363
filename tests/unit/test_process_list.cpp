/*
 * Tests process listing against a fake process folder built in a temporary directory, where
 * numbered subfolders stand for processes that have an exe link or only a comm file. It also tests
 * against the real system for the test's own process. Finally, it checks that X11SourceInfo
 * without a display still names processes but knows no clipboard owner or window title.
 */
#include "platform/ProcessList.h"
#include "platform/x11/X11SourceInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {
// An ASSERT in this void helper ends only the helper, so the calling test carries on after a
// failed open.
void writeText(const QString &path, const QByteArray &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}
}

TEST(ProcessList, NamesComeFromTheExecutableElseFromComm)
{
    QTemporaryDir proc;
    const QString root = proc.path();
    QDir(root).mkpath(QStringLiteral("12"));
    QDir(root).mkpath(QStringLiteral("3"));
    QDir(root).mkpath(QStringLiteral("40"));
    // A folder whose name is not a number must be skipped.
    QDir(root).mkpath(QStringLiteral("self-not-a-pid"));
    // The targets need not exist, since only the link text is read; the (deleted) suffix on
    // process 40's target must be dropped.
    ASSERT_TRUE(QFile::link(QStringLiteral("/usr/bin/xclip"), root + QStringLiteral("/12/exe")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/opt/app/editor (deleted)"), root + QStringLiteral("/40/exe")));
    writeText(root + QStringLiteral("/3/comm"), "kworker/0:1\n");

    QList<ProcessEntry> list;
    // Entries come sorted by pid as numbers, 3 before 12 before 40, which a text sort would not
    // give. With false, a name is the base name; with true, as imageName shows, it is the full
    // path.
    ASSERT_TRUE(ProcessList::list(list, false, root));
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].pid, 3);
    EXPECT_EQ(list[0].name, QStringLiteral("kworker/0:1"));
    EXPECT_EQ(list[1].name, QStringLiteral("xclip"));
    EXPECT_EQ(list[2].name, QStringLiteral("editor"));
    EXPECT_EQ(ProcessList::imageName(40, true, root), QStringLiteral("/opt/app/editor"));
    EXPECT_EQ(ProcessList::imageName(3, false, root), QString()) << "comm is only the list's fallback";
    EXPECT_FALSE(ProcessList::list(list, false, root + QStringLiteral("/missing")));

    // One process is looked up as the list would name it, without listing the others.
    for (const ProcessEntry &listed : list) {
        // Looking up one pid must give the same name the full list gave.
        const std::optional<ProcessEntry> one = ProcessList::entry(listed.pid, false, root);
        ASSERT_TRUE(one.has_value()) << listed.pid;
        EXPECT_EQ(one->name, listed.name);
    }
    EXPECT_FALSE(ProcessList::entry(99, false, root).has_value()) << "not running";
    EXPECT_FALSE(ProcessList::entry(12, false, root + QStringLiteral("/missing")).has_value());
}

TEST(ProcessList, FindsThisProcess)
{
    QList<ProcessEntry> list;
    ASSERT_TRUE(ProcessList::list(list, true));
    const auto self = std::find_if(list.begin(), list.end(), [](const ProcessEntry &p) { return p.pid == getpid(); });
    ASSERT_NE(self, list.end());
    EXPECT_EQ(QFileInfo(self->name).canonicalFilePath(),
              QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
}

TEST(X11SourceInfo, WithoutADisplayKnowsNoWindows)
{
    X11SourceInfo info(nullptr);
    EXPECT_FALSE(info.clipboardOwnerPid().has_value());
    EXPECT_TRUE(info.foregroundWindowTitle().isEmpty());
    // Naming a process needs no display, so this still works for the test's own pid.
    EXPECT_FALSE(info.processImageName(getpid(), false).isEmpty());
}
