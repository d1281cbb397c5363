// The two kernel mechanisms for real: files written, renamed and created in new folders below a temporary
// folder reach the program as full paths.
#include "platform/linux/FanotifySource.h"
#include "platform/linux/InotifySource.h"
#include "platform/linux/MountTable.h"
#include "platform/linux/SystemFileChangeSource.h"
#include "platform/WatchScope.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

#include <algorithm>

#include <gtest/gtest.h>

namespace {
using Kind = FileChange::Kind;

// Collects what a source reports until a wanted path arrives (or the time is up).
class Collector
{
public:
    explicit Collector(IFileChangeSource &source)
    {
        QObject::connect(&source, &IFileChangeSource::fileChanged, [this](const FileChange &c) { changes << c; });
        QObject::connect(&source, &IFileChangeSource::watchIncomplete,
                         [this](WatchShortfall s, const QString &detail) { shortfalls << qMakePair(s, detail); });
    }
    bool waitFor(const QString &path, int timeoutMs = 5000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!seen(path) && timer.elapsed() < timeoutMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return seen(path);
    }
    // A file written in one go may be reported twice: once found already holding data (when the watcher
    // comes to it late) and once closed after writing. Waits for the notice of the wanted kind.
    bool waitFor(const QString &path, Kind kind, int timeoutMs = 5000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!seen(path, kind) && timer.elapsed() < timeoutMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return seen(path, kind);
    }
    bool seen(const QString &path) const { return find(path) != nullptr; }
    bool seen(const QString &path, Kind kind) const
    {
        return std::any_of(changes.cbegin(), changes.cend(),
                           [&](const FileChange &c) { return c.path == path && c.kind == kind; });
    }
    const FileChange *find(const QString &path) const
    {
        for (const FileChange &c : changes)
            if (c.path == path)
                return &c;
        return nullptr;
    }
    // Lets notices that may still come arrive.
    static void settle(int ms = 300)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    QList<FileChange> changes;
    QList<QPair<WatchShortfall, QString>> shortfalls;
};

// Another process writes, as an editor would: the program's own writes are not reported by fanotify.
void shell(const QString &script, const QStringList &args = {})
{
    QProcess p;
    p.start(QStringLiteral("/bin/sh"), QStringList{QStringLiteral("-c"), script, QStringLiteral("sh")} + args);
    ASSERT_TRUE(p.waitForFinished(10000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

bool waitReady(IFileChangeSource &source)
{
    QSignalSpy ready(&source, &IFileChangeSource::ready);
    return ready.wait(10000) || !ready.isEmpty();
}

// What both mechanisms must do: report a written file once it is closed, a rename under its new name, and
// files in folders that were made after the start; folders themselves and names the filter refuses are
// never reported.
void checkWritesRenamesAndNewFolders(IFileChangeSource &source, const QString &root)
{
    Collector got(source);
    ASSERT_TRUE(source.start([](QByteArrayView name) { return !name.endsWith(".avi"); }));
    ASSERT_TRUE(waitReady(source));

    const QString notes = root + QStringLiteral("/docs/notes.txt");
    shell(QStringLiteral("printf hello > \"$1\""), {notes});
    EXPECT_TRUE(got.waitFor(notes, Kind::Written));

    const QString a = root + QStringLiteral("/docs/a.txt"), b = root + QStringLiteral("/docs/b.txt");
    shell(QStringLiteral("mv \"$1\" \"$2\""), {a, b});
    ASSERT_TRUE(got.waitFor(b));
    EXPECT_EQ(got.find(b)->kind, Kind::MovedIn);

    const QString deep = root + QStringLiteral("/new/inner/deep.txt");
    shell(QStringLiteral("mkdir -p \"$(dirname \"$1\")\" && sleep 0.3 && printf x > \"$1\""), {deep});
    ASSERT_TRUE(got.waitFor(deep));

    const QString movie = root + QStringLiteral("/docs/movie.avi");
    shell(QStringLiteral("printf x > \"$1\" && mkdir \"$2\""), {movie, root + QStringLiteral("/docs/folder.txt")});
    Collector::settle();
    EXPECT_FALSE(got.seen(movie));
    EXPECT_FALSE(got.seen(root + QStringLiteral("/docs/folder.txt")));
    EXPECT_FALSE(got.seen(a));
    EXPECT_TRUE(got.shortfalls.isEmpty());

    source.stop();
    EXPECT_FALSE(source.isRunning());
    shell(QStringLiteral("printf x > \"$1\""), {root + QStringLiteral("/docs/after.txt")});
    Collector::settle();
    EXPECT_FALSE(got.seen(root + QStringLiteral("/docs/after.txt")));
}

class FileChangeSources : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = QDir(dir.path()).canonicalPath();
        QDir().mkpath(root + QStringLiteral("/docs"));
        QFile a(root + QStringLiteral("/docs/a.txt"));
        ASSERT_TRUE(a.open(QIODevice::WriteOnly));
    }
    QTemporaryDir dir;
    QString root;
};

TEST_F(FileChangeSources, InotifyWatchesTheTreeAndNewFolders)
{
    InotifySource source({QFile::encodeName(root)});
    checkWritesRenamesAndNewFolders(source, root);
}

TEST_F(FileChangeSources, InotifyRenameNamesTheOldPathToo)
{
    InotifySource source({QFile::encodeName(root)});
    Collector got(source);
    ASSERT_TRUE(source.start(nullptr));
    ASSERT_TRUE(waitReady(source));
    // A watched folder renamed: files below it are reported under the new name.
    QDir().rename(root + QStringLiteral("/docs"), root + QStringLiteral("/papers"));
    QFile::rename(root + QStringLiteral("/papers/a.txt"), root + QStringLiteral("/papers/c.txt"));
    ASSERT_TRUE(got.waitFor(root + QStringLiteral("/papers/c.txt")));
    EXPECT_EQ(got.find(root + QStringLiteral("/papers/c.txt"))->oldPath, root + QStringLiteral("/papers/a.txt"));
}

TEST_F(FileChangeSources, InotifyOutOfWatchesKeepsWhatItHasAndTellsOnce)
{
    for (int i = 0; i < 10; ++i)
        QDir().mkpath(root + QStringLiteral("/many/f%1").arg(i));
    InotifySource source({QFile::encodeName(root)}, 4);
    Collector got(source);
    ASSERT_TRUE(source.start(nullptr));
    ASSERT_TRUE(waitReady(source));
    EXPECT_EQ(source.watchedFolders(), 4);
    // New folders cannot be watched either: still one report.
    QDir().mkpath(root + QStringLiteral("/more/a"));
    shell(QStringLiteral("printf x > \"$1\""), {root + QStringLiteral("/top.txt")});
    ASSERT_TRUE(got.waitFor(root + QStringLiteral("/top.txt")));
    ASSERT_EQ(got.shortfalls.size(), 1);
    EXPECT_EQ(got.shortfalls[0].first, WatchShortfall::OutOfWatches);
    EXPECT_TRUE(got.shortfalls[0].second.startsWith(root));
}

TEST_F(FileChangeSources, FanotifyWatchesWholeFileSystems)
{
    FanotifySource source({QFile::encodeName(root)});
    if (!source.start(nullptr))
        GTEST_SKIP() << "fanotify file-system marks need CAP_SYS_ADMIN";
    source.stop();
    checkWritesRenamesAndNewFolders(source, root);
}

TEST_F(FileChangeSources, FanotifyIgnoresTheProgramsOwnWrites)
{
    FanotifySource source({QFile::encodeName(root)});
    Collector got(source);
    if (!source.start(nullptr))
        GTEST_SKIP() << "fanotify file-system marks need CAP_SYS_ADMIN";
    ASSERT_TRUE(waitReady(source));
    QFile own(root + QStringLiteral("/own.txt"));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("x");
    own.close();
    shell(QStringLiteral("printf x > \"$1\""), {root + QStringLiteral("/other.txt")});
    ASSERT_TRUE(got.waitFor(root + QStringLiteral("/other.txt")));
    EXPECT_FALSE(got.seen(root + QStringLiteral("/own.txt")));
}

TEST_F(FileChangeSources, TheEnvironmentVariableForcesInotify)
{
    qputenv("HOARDLY_SHELL_WATCHER", "inotify");
    SystemFileChangeSource forced;
    const bool started = forced.start(nullptr);
    qunsetenv("HOARDLY_SHELL_WATCHER");
    ASSERT_TRUE(started);
    EXPECT_EQ(forced.mechanism(), "inotify");
    forced.stop();
    EXPECT_EQ(forced.mechanism(), QString());

    SystemFileChangeSource chosen;
    ASSERT_TRUE(chosen.start(nullptr));
    FanotifySource probe({QByteArray("/")});
    const bool fanotifyAllowed = probe.start(nullptr);
    EXPECT_EQ(chosen.mechanism(), fanotifyAllowed ? "fanotify" : "inotify");
}

// The user's own files only: nothing hidden, nothing in node_modules or __pycache__, no links, no other
// user's files, nothing outside the roots (fanotify sees the whole file system).
void checkOnlyTheUsersOwnFiles(IFileChangeSource &source, const QString &root, const QString &outside)
{
    Collector got(source);
    ASSERT_TRUE(source.start(nullptr));
    ASSERT_TRUE(waitReady(source));
    const QStringList unwanted = {root + QStringLiteral("/.hidden.txt"), root + QStringLiteral("/.config/app/a.txt"),
                                  root + QStringLiteral("/docs/.git/b.txt"),
                                  root + QStringLiteral("/web/node_modules/c.txt"),
                                  root + QStringLiteral("/tool/__pycache__/d.txt"), outside + QStringLiteral("/e.txt")};
    shell(QStringLiteral("for f; do mkdir -p \"$(dirname \"$f\")\"; printf x > \"$f\"; done"), unwanted);
    shell(QStringLiteral("ln -s /etc/hostname \"$1\" && ln -s \"$2\" \"$3\""),
          {root + QStringLiteral("/docs/link.txt"), root + QStringLiteral("/docs/a.txt"),
           root + QStringLiteral("/docs/link2.txt")});
    QStringList others;
    if (::geteuid() == 0) {
        // Another user writes into a folder of this user's that all may write to.
        QFile::setPermissions(root, QFileDevice::Permissions(0x7755));
        QDir().mkpath(root + QStringLiteral("/shared"));
        QFile::setPermissions(root + QStringLiteral("/shared"), QFileDevice::Permissions(0x7777));
        others << root + QStringLiteral("/shared/others.txt");
        shell(QStringLiteral("setpriv --reuid=65534 --regid=65534 --clear-groups sh -c 'printf x > \"$1\"' sh \"$1\""),
              others);
    }
    const QString mine = root + QStringLiteral("/docs/mine.txt");
    shell(QStringLiteral("printf x > \"$1\""), {mine});
    ASSERT_TRUE(got.waitFor(mine));
    Collector::settle();
    for (const QString &path : unwanted + others + QStringList{root + QStringLiteral("/docs/link.txt"),
                                                               root + QStringLiteral("/docs/link2.txt")})
        EXPECT_FALSE(got.seen(path)) << qPrintable(path);
}

// Files saved the way Qt and KDE programs do (written unnamed, then linked into place) and files written at
// once into a folder tree just made are reported under their names.
void checkLinkedFilesAndFilesInNewFolders(IFileChangeSource &source, const QString &root)
{
    Collector got(source);
    ASSERT_TRUE(source.start(nullptr));
    ASSERT_TRUE(waitReady(source));
    const QString linked = root + QStringLiteral("/docs/linked.txt");
    shell(QStringLiteral("python3 -c 'import ctypes, os, sys\n"
                         "fd = os.open(sys.argv[1], os.O_TMPFILE | os.O_WRONLY, 0o644)\n"
                         "os.write(fd, b\"saved\")\n"
                         "AT_FDCWD, AT_SYMLINK_FOLLOW = -100, 0x400\n"
                         "source = (\"/proc/self/fd/%d\" % fd).encode()\n"
                         "assert ctypes.CDLL(None).linkat(AT_FDCWD, source, AT_FDCWD, sys.argv[2].encode(), AT_SYMLINK_FOLLOW) == 0\n"
                         "os.close(fd)' \"$1\" \"$2\""),
          {root + QStringLiteral("/docs"), linked});
    ASSERT_TRUE(got.waitFor(linked));
    for (int i = 0; i < 5; ++i) {
        const QString deep = root + QStringLiteral("/made%1/a/b/c.txt").arg(i);
        shell(QStringLiteral("mkdir -p \"$(dirname \"$1\")\" && echo x > \"$1\""), {deep});
        EXPECT_TRUE(got.waitFor(deep)) << qPrintable(deep);
    }
}

// Notices wait in a bounded queue until the program's thread takes them: one path noticed many times
// counts once, and what does not fit is counted and told.
void checkBoundedCoalescingQueue(WatchingThread &source, const QString &root)
{
    Collector got(source);
    source.setQueueLimit(10);
    ASSERT_TRUE(source.start(nullptr));
    ASSERT_TRUE(waitReady(source));
    // No events are handled while the shell runs: everything waits in the source's queue.
    shell(QStringLiteral("for i in $(seq 30); do printf $i > \"$1/same.txt\"; done; "
                         "for i in $(seq 50); do printf x > \"$1/f$i.txt\"; done"),
          {root});
    QThread::msleep(500); // the watching thread reads what the kernel has
    Collector::settle();
    EXPECT_EQ(got.changes.size(), 10);
    int same = 0;
    for (const FileChange &c : got.changes)
        same += c.path == root + QStringLiteral("/same.txt") ? 1 : 0;
    EXPECT_EQ(same, 1);
    ASSERT_EQ(got.shortfalls.size(), 1);
    EXPECT_EQ(got.shortfalls[0].first, WatchShortfall::QueueOverflow);
    EXPECT_GE(got.shortfalls[0].second.toInt(), 41); // notices of the 41 paths that did not fit
}

TEST_F(FileChangeSources, InotifyTakesOnlyTheUsersOwnFiles)
{
    QTemporaryDir outside;
    InotifySource source({QFile::encodeName(root)});
    checkOnlyTheUsersOwnFiles(source, root, QDir(outside.path()).canonicalPath());
}

TEST_F(FileChangeSources, FanotifyTakesOnlyTheUsersOwnFilesBelowTheRoots)
{
    QTemporaryDir outside;
    FanotifySource source({QFile::encodeName(root)});
    if (!source.start(nullptr))
        GTEST_SKIP() << "fanotify file-system marks need CAP_SYS_ADMIN";
    source.stop();
    checkOnlyTheUsersOwnFiles(source, root, QDir(outside.path()).canonicalPath());
}

TEST_F(FileChangeSources, InotifyReportsLinkedFilesAndFilesInNewFolders)
{
    InotifySource source({QFile::encodeName(root)});
    checkLinkedFilesAndFilesInNewFolders(source, root);
}

TEST_F(FileChangeSources, FanotifyReportsLinkedFilesAndFilesInNewFolders)
{
    FanotifySource source({QFile::encodeName(root)});
    if (!source.start(nullptr))
        GTEST_SKIP() << "fanotify file-system marks need CAP_SYS_ADMIN";
    source.stop();
    checkLinkedFilesAndFilesInNewFolders(source, root);
}

TEST_F(FileChangeSources, InotifyQueueIsBoundedAndCoalesced)
{
    InotifySource source({QFile::encodeName(root)});
    checkBoundedCoalescingQueue(source, root);
}

TEST_F(FileChangeSources, FanotifyQueueIsBoundedAndCoalesced)
{
    FanotifySource source({QFile::encodeName(root)});
    if (!source.start(nullptr))
        GTEST_SKIP() << "fanotify file-system marks need CAP_SYS_ADMIN";
    source.stop();
    checkBoundedCoalescingQueue(source, root);
}

TEST(WatchScope, OnlyPlainPartsBelowARoot)
{
    const QList<QByteArray> roots = {"/home/u", "/media"};
    const struct
    {
        const char *path;
        bool inside;
    } cases[] = {
        {"/home/u/notes.txt", true},
        {"/home/u/docs/deep/notes.txt", true},
        {"/media/u/Stick/a.txt", true},
        {"/home/u", false},                      // the root itself
        {"/home/user2/a.txt", false},            // a name that only starts like the root
        {"/home/other/a.txt", false},
        {"/tmp/a.txt", false},
        {"/etc/shadow", false},
        {"/home/u/.bashrc", false},
        {"/home/u/.local/share/a.txt", false},
        {"/home/u/docs/.git/config.txt", false},
        {"/home/u/web/node_modules/x/a.js", false},
        {"/home/u/py/__pycache__/m.py", false},
        {"/home/u/docs/../../other/a.txt", false},
        {"/home/u//a.txt", false},
        {"/home/u/my.docs/a.txt", true},         // a dot inside a name hides nothing
        {"/home/u/node_modules_notes/a.txt", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsInWatchScope(QByteArrayView(c.path), roots), c.inside) << c.path;
    EXPECT_TRUE(IsInWatchScope("/a.txt", {"/"}));
    EXPECT_FALSE(IsInWatchScope("/.a.txt", {"/"}));
}

TEST(MountTable, PseudoAndSystemTreesAreLeftOut)
{
    const QByteArray text = "22 1 0:21 / /proc rw - proc proc rw\n"
                            "29 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
                            "30 29 0:26 / /run rw - tmpfs tmpfs rw\n"
                            "31 30 8:17 / /run/media/u/My\\040Stick rw - vfat /dev/sdb1 rw\n"
                            "32 29 0:40 / /home/u/net rw master:3 - nfs4 srv:/x rw\n"
                            "broken line\n";
    const QList<MountPoint> mounts = ParseMountTable(text);
    ASSERT_EQ(mounts.size(), 5);
    EXPECT_EQ(mounts[3].path, "/run/media/u/My Stick");
    EXPECT_EQ(mounts[3].type, "vfat");
    EXPECT_EQ(mounts[4].type, "nfs4");
    EXPECT_TRUE(IsLocalDiskFileSystem("ext4"));
    EXPECT_TRUE(IsLocalDiskFileSystem("fuseblk"));
    for (const char *type : {"proc", "sysfs", "tmpfs", "nfs4", "cgroup2", "overlay", "fuse.sshfs"})
        EXPECT_FALSE(IsLocalDiskFileSystem(type)) << type;
    for (const char *path : {"/proc", "/proc/1", "/sys/fs", "/dev", "/run", "/run/user/1000"})
        EXPECT_TRUE(IsSystemTree(path)) << path;
    for (const char *path : {"/", "/home/u", "/run/media/u/Stick", "/media/u", "/mnt", "/devices", "/running"})
        EXPECT_FALSE(IsSystemTree(path)) << path;
}
} // namespace
