/*
 * Drives a ShellWatcher through a FakeFileChangeSource and a fake clock held in TestState, and
 * checks what ends up in the capture table and in the working and version folders. A test delivers
 * change notices, moves the clock past ShellWatcher::kSettleMs, then calls storeSettled. Each
 * storeSettled call runs one step of storing the paths that are due, so files are taken only after
 * their notices stop. Other tests cover which paths the filter accepts, copying from an already
 * opened descriptor, versions and name clashes, sparse copies, bounded waiting, size questions and
 * failure reporting. The last two tests check the length-prefixed extension list that feeds the
 * name filter.
 */
#include "FakeFileChangeSource.h"
#include "FileSizeLimit.h"
#include "TestState.h"

#include "capture/FileItems.h"
#include "capture/ItemIcons.h"
#include "capture/OpenedUserFile.h"
#include "capture/ZipExtract.h"
#include "capture/SelectedExtensions.h"
#include "capture/ShellWatcher.h"
#include "core/settings/SettingsKeys.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {
using Kind = FileChange::Kind;
// How a filter case prepares its path before the watcher sees it.
enum Make { File, Folder, Nothing, LinkToOwnFile, LinkOutside, OtherUsersFile };

class ShellWatcherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Resets the icon state; entryCount is set by hand.
        ResetItemIcons(t.state);
        t.state.itemIcons.entryCount = 7;
        QDir().mkpath(t.folders().program + QStringLiteral("home"));
        // Resolved with canonicalFilePath, so the root and every path built from it contain no
        // link, which the link tests rely on.
        home = QFileInfo(t.folders().program + QStringLiteral("home")).canonicalFilePath();
        watcher.roots = {QFile::encodeName(home)};
        Write(t.settings(), Keys::ShellAsSource, true);
        // The watcher asks this callback whether it may act, so a test can switch it off through
        // the active field.
        watcher.isActive = [this] { return active; };
        // With ShellAsSource on, Execute starts the fake source; every test begins with watching
        // already running.
        ASSERT_TRUE(watcher.Execute());
    }
    QString file(const QString &relative, const QByteArray &bytes = "data")
    {
        return t.writeFile(home + QLatin1Char('/') + relative, bytes);
    }
    QStringList captions()
    {
        QStringList result;
        // Captions come in table row order, so the expected lists also check the order in which
        // files were stored.
        for (int row = 0; row < t.table().storedCount(); ++row)
            result << t.table().storedRecord(row).values[fCaption].toString();
        return result;
    }
    QByteArray stored(const QString &name)
    {
        QFile copy(t.folders().working + name);
        // A missing copy gives a marker text, so a comparison fails with a readable value.
        return copy.open(QIODevice::ReadOnly) ? copy.readAll() : QByteArray("(missing)");
    }
    void later(int ms) { t.clock = t.clock.addMSecs(ms); }
    // The notices settle and every step that is due runs.
    void settle()
    {
        later(ShellWatcher::kSettleMs);
        // Each storeSettled call runs one step; looping until it returns 0 runs every step that is
        // due at the current clock time.
        while (watcher.storeSettled() > 0) {
        }
    }

    // Members are built in declaration order, so t and source exist before watcher is built with
    // pointers to them.
    TestState t;
    QString home;
    bool active = true;
    FakeFileChangeSource source;
    ShellWatcher watcher{t.state, &source};
};

// Calls ShellItemChanged directly, without notices or waiting, so each case checks the filter and
// the store in one call. Its result must match whether a row was added.
TEST_F(ShellWatcherTest, FilterTakesOnlyTheUsersOwnFilesOfSelectedExtensionsInTheirPlaces)
{
    const QString trash = ShellWatcher::UserTrashFolder();
    const QString outside = t.writeFile(t.folders().program + QStringLiteral("elsewhere/secret.txt"), "secret");
    const struct
    {
        const char *name; // below home
        Make make;
        bool stored;
    } cases[] = {
        {"docs/report.doc", File, true},
        {"docs/report.docx", File, true},
        {"docs/NOTES.TXT", File, true},           // the extension is compared lower-cased
        {"docs/archive.tar.py", File, true},      // the last extension counts
        {"docs/report.do", File, false},
        {"docs/movie.avi", File, false},
        {"docs/readme", File, false},             // no extension
        {"my.folder/readme", File, false},        // a dot in the folder is no extension
        {"docs/.txt", File, false},               // a hidden file: its only dot leads, no extension
        {"docs/.bashrc", File, false},
        {"docs/.hidden.txt", File, false},        // hidden files and everything in hidden folders
        {".cache/app/log.txt", File, false},
        {"docs/.git/notes.txt", File, false},
        {"web/node_modules/pkg/index.js", File, false},
        {"tool/__pycache__/mod.py", File, false},
        {"docs/notes.", File, false},
        {"docs/notes.txt.swp", File, false},      // an editor's swap file
        {"folder.txt", Folder, false},            // folders never
        {"gone.txt", Nothing, false},             // written and removed before the notice was handled
        {"$Recycle.Bin/old.txt", File, false},
        {"drive/.Trash-1000/files/old.txt", File, false},
        {"drive/.Trash/1000/files/old.txt", File, false},
        {"docs/link.txt", LinkToOwnFile, false},  // a link is never followed, not even to an own file
        {"docs/shadow.txt", LinkOutside, false},
        {"docs/others.txt", OtherUsersFile, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = home + QLatin1Char('/') + QLatin1String(c.name);
        if (c.make == File || c.make == OtherUsersFile)
            file(QLatin1String(c.name), QByteArray(c.name));
        else if (c.make == Folder)
            QDir().mkpath(path);
        else if (c.make == LinkToOwnFile)
            QFile::link(file(QStringLiteral("docs/target.doc"), "own"), path);
        else if (c.make == LinkOutside)
            QFile::link(outside, path);
        // Making a file owned by another user needs root and chown; otherwise the case is skipped
        // rather than failed.
        if (c.make == OtherUsersFile) {
            // Another user's file in a place of this user's: only root can make one.
            if (::geteuid() != 0 || ::chown(QFile::encodeName(path).constData(), 65534, 65534) != 0)
                continue;
        }
        const int before = t.table().storedCount();
        EXPECT_EQ(watcher.ShellItemChanged(path), c.stored);
        EXPECT_EQ(t.table().storedCount(), before + (c.stored ? 1 : 0));
    }
    // The user's trash, the working folder, the settings folder and places outside the user's own.
    for (const QString &path : {t.writeFile(trash + QStringLiteral("/files/hoardly-test-deleted.txt"), "x"),
                                t.writeFile(t.folders().working + QStringLiteral("copy.txt"), "x"),
                                t.writeFile(t.folders().settings + QStringLiteral("list.txt"), "x"), outside}) {
        SCOPED_TRACE(qPrintable(path));
        EXPECT_FALSE(watcher.ShellItemChanged(path));
        // The trash file lives in the real user's trash, so it is removed to leave nothing behind
        // there.
        if (path.startsWith(trash))
            QFile::remove(path);
    }
    // Only the four accepted files are stored, in the order of the cases.
    EXPECT_EQ(captions(), QStringList({"report.doc", "report.docx", "NOTES.TXT", "archive.tar.py"}));
    // No working copy may hold the text of the outside file, whether it was reached through a link
    // or by its own path.
    for (const QString &name : QDir(t.folders().working).entryList(QDir::Files))
        EXPECT_NE(stored(name), "secret") << qPrintable(name);
}

TEST_F(ShellWatcherTest, AFileSwappedForALinkAfterItWasOpenedIsCopiedFromWhatWasOpened)
{
    // Zipping is on, so the copy of the opened file is found inside a zip, which is unpacked
    // below.
    Write(t.settings(), Keys::ZipFolder, true);
    const QString secret = t.writeFile(t.folders().program + QStringLiteral("elsewhere/secret.txt"), "secret");
    const QString notes = file(QStringLiteral("notes.txt"), "the user's own");
    const OpenedUserFile opened(QFile::encodeName(notes), watcher.roots);
    ASSERT_TRUE(opened.isOpen());
    // Between the check and the copy another program puts a link in its place.
    ASSERT_TRUE(QFile::rename(notes, notes + QStringLiteral(".old")));
    ASSERT_TRUE(QFile::link(secret, notes));
    // The copy is made from the descriptor opened before the swap, so it holds the original
    // content, not the file the new link points to.
    ASSERT_TRUE(StoreOpenedFile(t.state, notes, opened.fd()));
    Write(t.settings(), Keys::ZipFolder, false);
    ExtractZip(t.folders().working + QStringLiteral("notes.txt-File.zip"), t.folders().temp);
    QFile copy(t.folders().temp + QStringLiteral("notes.txt"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), "the user's own");
    // Opened through a link below the root: refused.
    EXPECT_FALSE(OpenedUserFile(QFile::encodeName(notes), watcher.roots).isOpen());
    QDir().mkpath(home + QStringLiteral("/real"));
    file(QStringLiteral("real/a.txt"));
    ASSERT_TRUE(QFile::link(home + QStringLiteral("/real"), home + QStringLiteral("/via")));
    EXPECT_FALSE(OpenedUserFile(QFile::encodeName(home + QStringLiteral("/via/a.txt")), watcher.roots).isOpen());
    EXPECT_TRUE(OpenedUserFile(QFile::encodeName(home + QStringLiteral("/real/a.txt")), watcher.roots).isOpen());
}

// Inactivity and a switched-off setting each stop storing without stopping the source. The file is
// stored only after both allow it.
TEST_F(ShellWatcherTest, ActiveAndSettingComeFirstAndTheWatchingStays)
{
    const QString notes = file(QStringLiteral("notes.txt"));
    active = false;
    source.deliver(Kind::Written, notes);
    settle();
    EXPECT_TRUE(source.isRunning());
    Write(t.settings(), Keys::ShellAsSource, false);
    active = true;
    source.deliver(Kind::Written, notes);
    settle();
    EXPECT_EQ(t.table().storedCount(), 0);
    Write(t.settings(), Keys::ShellAsSource, true);
    source.deliver(Kind::Written, notes);
    settle();
    EXPECT_EQ(captions(), QStringList({"notes.txt"}));
}

// a is rewritten and noticed every 50 ms, so its wait keeps starting over and it is not stored
// during the loop. b, noticed once at i == 10, becomes due seven 50 ms steps later, at i == 17.
// After the final settle, a is stored once with its twentieth content, and two passes ran, one for
// each file.
TEST_F(ShellWatcherTest, AFileSavedManyTimesInARowIsTakenOnceWithItsLastVersion)
{
    const QString a = file(QStringLiteral("a.txt"), "0"), b = file(QStringLiteral("b.txt"));
    int passes = 0;
    QObject::connect(&watcher, &ShellWatcher::passFinished, [&] { ++passes; });
    // Rewritten 20 times a second for a second, a notice each time (in any letter case, of either kind).
    for (int i = 1; i <= 20; ++i) {
        file(QStringLiteral("a.txt"), QByteArray::number(i));
        // MovedIn is sent when i is a multiple of 3 and Written otherwise, so both kinds of notice
        // restart the same wait.
        source.deliver(i % 3 ? Kind::Written : Kind::MovedIn, a);
        if (i == 10)
            source.deliver(Kind::Written, b);
        later(50);
        EXPECT_EQ(watcher.storeSettled(), i == 17 ? 1 : 0) << i; // b settles meanwhile
    }
    EXPECT_EQ(captions(), QStringList({"b.txt"}));
    settle();
    EXPECT_EQ(captions(), QStringList({"b.txt", "a.txt"}));
    EXPECT_EQ(stored(QStringLiteral("a.txt")), "20");
    EXPECT_EQ(passes, 2);
    // A file that never stops changing is still taken now and then, each time with what it holds then.
    for (int i = 0; i * 100 <= ShellWatcher::kLongestWaitMs; ++i) {
        file(QStringLiteral("a.txt"), "busy " + QByteArray::number(i));
        source.deliver(Kind::Written, a);
        later(100);
        watcher.storeSettled();
    }
    EXPECT_TRUE(stored(QStringLiteral("a.txt")).startsWith("busy "));
}

TEST_F(ShellWatcherTest, RenameStoresTheNewName)
{
    const QString b = file(QStringLiteral("b.txt"));
    // A move from a.txt to b.txt stores only the new name, and the content field holds the new
    // path.
    source.deliver(Kind::MovedIn, b, home + QStringLiteral("/a.txt"));
    settle();
    EXPECT_EQ(captions(), QStringList({"b.txt"}));
    EXPECT_EQ(t.captured().text(fTheContent), b);
}

// A later save of a stored file replaces the working copy and moves the earlier copy into the
// versions folder as "0;notes.txt". The same row is reused, with its use count raised to 2.
TEST_F(ShellWatcherTest, SavingAgainReplacesTheCopyAndKeepsAVersion)
{
    Write(t.settings(), Keys::FileVersionsToKeep, 3);
    const QString notes = file(QStringLiteral("notes.txt"), "first");
    source.deliver(Kind::Written, notes);
    settle();
    later(5000);
    file(QStringLiteral("notes.txt"), "second");
    source.deliver(Kind::Written, notes);
    settle();
    EXPECT_EQ(captions(), QStringList({"notes.txt"}));
    QFile version(t.folders().versions + QStringLiteral("0;notes.txt"));
    ASSERT_TRUE(version.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored(QStringLiteral("notes.txt")), "second");
    EXPECT_EQ(version.readAll(), "first");
    EXPECT_EQ(t.captured().integer(fTimesUsed), 2); // touched at each store
}

// Names the copy cannot keep as they are: they never take another file's copy, and are still taken.
TEST_F(ShellWatcherTest, NamesChangedOnTheWayNeverTakeAnotherFilesCopy)
{
    Write(t.settings(), Keys::FileVersionsToKeep, 3);
    const QString plain = file(QStringLiteral("ab.txt"), "the plain one");
    source.deliver(Kind::Written, plain);
    settle();
    // A line feed cannot stay in the name. Without it the name would be ab.txt, which is taken, so
    // the copy becomes ab1.txt instead of replacing the plain file's copy.
    const QString withLineFeed = file(QStringLiteral("a\nb.txt"), "with a line feed");
    source.deliver(Kind::Written, withLineFeed);
    settle();
    // Not UTF-8: the bytes reach the file, the name has them replaced.
    const QByteArray badName = QFile::encodeName(home) + "/c\xff.txt", otherBad = QFile::encodeName(home) + "/c\xfe.txt";
    for (const QByteArray &bad : {badName, otherBad}) {
        const int fd = ::open(bad.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, bad.right(6).constData(), 6), 6);
        ::close(fd);
        // The notice carries the raw bytes, so the file is opened by its real name, while the
        // caption shows the bytes that are not UTF-8 replaced.
        source.deliver({Kind::Written, QFile::decodeName(bad), QString(), bad});
        settle();
    }
    // The plain file saved again still versions its own copy.
    file(QStringLiteral("ab.txt"), "the plain one, again");
    source.deliver(Kind::Written, plain);
    settle();

    // Both bad names turn into the same text, so the second gets the suffix 1 and neither takes
    // the other's copy.
    const QString replaced = QStringLiteral("c") + QChar(QChar::ReplacementCharacter);
    EXPECT_EQ(captions(), QStringList({"ab.txt", "ab1.txt", replaced + QStringLiteral(".txt"),
                                       replaced + QStringLiteral("1.txt")}));
    EXPECT_EQ(stored(QStringLiteral("ab.txt")), "the plain one, again");
    EXPECT_EQ(stored(QStringLiteral("ab1.txt")), "with a line feed");
    EXPECT_EQ(stored(replaced + QStringLiteral(".txt")), badName.right(6));
    EXPECT_EQ(stored(replaced + QStringLiteral("1.txt")), otherBad.right(6));
    QFile version(t.folders().versions + QStringLiteral("0;ab.txt"));
    ASSERT_TRUE(version.open(QIODevice::ReadOnly));
    EXPECT_EQ(version.readAll(), "the plain one");
    // Only the plain file was versioned; the clashing names never added a version of ab.txt's
    // copy.
    EXPECT_EQ(QDir(t.folders().versions).entryList(QDir::Files), QStringList({"0;ab.txt"}));
}

TEST_F(ShellWatcherTest, ASparseFileKeepsItsHoles)
{
    // WarnLimit is raised so the size question does not stop a 256 MiB file.
    Write(t.settings(), Keys::WarnLimit, 4096);
    Write(t.settings(), Keys::FileVersionsToKeep, 2);
    constexpr qint64 kSize = 256LL * 1024 * 1024;
    const QString path = file(QStringLiteral("disk.txt"), "head");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(kSize / 2) && f.write("middle") == 6);
        ASSERT_TRUE(f.resize(kSize));
    }
    // The first pass stores a new item; the second, 5000 ms later, replaces the copy and keeps the
    // first one as a version, so both copies are checked.
    for (int save = 0; save < 2; ++save) { // a new item, then a new version of it
        source.deliver(Kind::Written, path);
        settle();
        later(5000);
    }
    ASSERT_EQ(captions(), QStringList({"disk.txt"}));
    for (const QString &copy : {t.folders().working + QStringLiteral("disk.txt"),
                                t.folders().versions + QStringLiteral("0;disk.txt")}) {
        SCOPED_TRACE(qPrintable(copy));
        struct stat info;
        ASSERT_EQ(::stat(QFile::encodeName(copy).constData(), &info), 0);
        EXPECT_EQ(info.st_size, kSize);
        // Allocated blocks far below the file size show the holes were kept and not filled with
        // written zeros.
        EXPECT_LT(qint64(info.st_blocks) * 512, 4 * 1024 * 1024); // not 256 MB of zeros
        QFile f(copy);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.read(4), "head");
        ASSERT_TRUE(f.seek(kSize / 2));
        EXPECT_EQ(f.read(6), "middle");
        ASSERT_TRUE(f.seek(kSize - 4));
        EXPECT_EQ(f.read(4), QByteArray(4, '\0'));
    }
}

// While another handle still has the file open for writing, the path stays in the waiting list. It
// is stored only after that handle is closed, and then with the full content.
TEST_F(ShellWatcherTest, AFileFoundInPlaceWaitsUntilItsProgramStopsWriting)
{
    const QString linked = file(QStringLiteral("linked.txt"), "partial");
    QFile writer(linked);
    ASSERT_TRUE(writer.open(QIODevice::Append));
    source.deliver(Kind::Created, linked);
    settle();
    EXPECT_EQ(t.table().storedCount(), 0);
    EXPECT_EQ(watcher.waitingCount(), 1);
    writer.write(" and the rest");
    writer.close();
    settle();
    EXPECT_EQ(captions(), QStringList({"linked.txt"}));
    EXPECT_EQ(stored(QStringLiteral("linked.txt")), "partial and the rest");
    EXPECT_EQ(watcher.waitingCount(), 0);
}

// A hundred due files are stored in steps of at most kFilesPerStep. After each step the status bar
// shows a count of stored against total, and passFinished fires once per step. A final text
// reports the total.
TEST_F(ShellWatcherTest, ABurstIsStoredInShortStepsWithProgressInTheStatusBar)
{
    constexpr int kFiles = 100;
    int passes = 0;
    QObject::connect(&watcher, &ShellWatcher::passFinished, [&] { ++passes; });
    for (int i = 0; i < kFiles; ++i)
        source.deliver(Kind::Written, file(QStringLiteral("burst/f%1.txt").arg(i), QByteArray::number(i)));
    EXPECT_EQ(t.table().storedCount(), 0); // nothing is stored while the notices arrive
    later(ShellWatcher::kSettleMs);
    EXPECT_LE(watcher.storeSettled(), ShellWatcher::kFilesPerStep);
    EXPECT_LE(t.table().storedCount(), ShellWatcher::kFilesPerStep);
    ASSERT_FALSE(t.prompts.statusTexts.isEmpty());
    EXPECT_EQ(t.prompts.statusTexts.last(),
              QStringLiteral("Storing saved files: %1 / %2").arg(t.table().storedCount()).arg(kFiles));
    int steps = 1;
    while (watcher.storeSettled() > 0)
        ++steps;
    EXPECT_EQ(t.table().storedCount(), kFiles);
    EXPECT_GE(steps, kFiles / ShellWatcher::kFilesPerStep);
    EXPECT_EQ(passes, steps); // the views follow once a step, not once a file
    EXPECT_EQ(t.prompts.statusTexts.last(), QStringLiteral("Saved files stored: %1").arg(kFiles));
}

TEST_F(ShellWatcherTest, TheWaitingPathsAreBoundedAndWhatIsDroppedIsTold)
{
    // kMaxWaiting + 5 distinct paths overflow the waiting list by five; those are dropped and
    // counted.
    for (int i = 0; i < ShellWatcher::kMaxWaiting + 5; ++i)
        source.deliver(Kind::Written, home + QStringLiteral("/f%1.txt").arg(i));
    // A path already waiting takes no new slot, so the count stays at kMaxWaiting.
    source.deliver(Kind::Written, home + QStringLiteral("/f1.txt")); // waits already: nothing lost
    EXPECT_EQ(watcher.waitingCount(), ShellWatcher::kMaxWaiting);
    // The status text is checked only after processEvents, and by then a single message carries
    // the dropped count.
    QCoreApplication::processEvents();
    ASSERT_EQ(t.prompts.statusTexts.size(), 1);
    EXPECT_TRUE(t.prompts.statusTexts[0].endsWith(QStringLiteral("too many files changed at once (5)")));
    // Stop empties the waiting list.
    watcher.Stop();
    EXPECT_EQ(watcher.waitingCount(), 0);
}

TEST_F(ShellWatcherTest, ALargeNewFileBringsUpTheSizeQuestion)
{
    // With WarnLimit 1, a 2 MiB file brings up the question; answering Cancel stores nothing.
    Write(t.settings(), Keys::WarnLimit, 1);
    const QString big = file(QStringLiteral("big.txt"), QByteArray(2 * 1024 * 1024, 'x'));
    t.prompts.answers = {IPrompts::Button::Cancel};
    source.deliver(Kind::Written, big);
    settle();
    EXPECT_EQ(t.prompts.questions.size(), 1);
    EXPECT_EQ(t.table().storedCount(), 0);
}

// Storing waits while the question is open: storeSettled called from inside the question returns
// 0. Paths that arrive meanwhile wait and are stored after the answer. small, noticed twice, is
// stored once.
TEST_F(ShellWatcherTest, PathsArrivingWhileAQuestionIsOpenWaitTheirTurn)
{
    Write(t.settings(), Keys::WarnLimit, 1);
    const QString big = file(QStringLiteral("big.txt"), QByteArray(2 * 1024 * 1024, 'x'));
    const QString small = file(QStringLiteral("small.txt"));
    t.prompts.onQuestion = [&](const QString &) {
        // Delivered by the question's own event loop; a step started meanwhile does nothing.
        source.deliver(Kind::Written, small);
        later(ShellWatcher::kSettleMs + 1);
        source.deliver(Kind::Written, small);
        later(ShellWatcher::kSettleMs + 1);
        EXPECT_EQ(watcher.storeSettled(), 0);
        EXPECT_EQ(t.table().storedCount(), 0);
    };
    t.prompts.answers = {IPrompts::Button::Yes};
    source.deliver(Kind::Written, big);
    settle();
    EXPECT_EQ(captions(), QStringList({"big.txt", "small.txt"}));
    EXPECT_EQ(t.captured().integer(fTimesUsed), 1);
}

// Under a 16 KiB size limit the 64 KiB copy fails. Nothing is stored and no partial or scratch
// file remains in the working folder. The failure goes to the status bar with the file's name and
// not to a message box, and the next file is stored normally once the limit ends.
TEST_F(ShellWatcherTest, AFailedCopyIsToldInTheStatusBarAndTheNextFileIsStored)
{
    const QString big = file(QStringLiteral("big.txt"), QByteArray(64 * 1024, 'x'));
    const QString small = file(QStringLiteral("small.txt"));
    {
        const FileSizeLimit full(16 * 1024); // the copy fails half-way, as on a full disk
        source.deliver(Kind::Written, big);
        settle();
    }
    EXPECT_EQ(t.table().storedCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(t.folders().working + QStringLiteral("big.txt")));
    EXPECT_TRUE(QDir(t.folders().working).entryList(QDir::Files | QDir::Hidden).isEmpty()); // no scratch left
    ASSERT_EQ(t.prompts.statusTexts.size(), 1);
    EXPECT_TRUE(t.prompts.statusTexts[0].contains(QStringLiteral("big.txt")));
    EXPECT_TRUE(t.prompts.messages.isEmpty());
    source.deliver(Kind::Written, small);
    settle();
    EXPECT_EQ(captions(), QStringList({"small.txt"}));
}

// The name filter is given to the source when it starts, and each Execute with the setting on
// restarts it with the current extension set.
TEST_F(ShellWatcherTest, StartsWithTheSettingAndFiltersNamesBeforeAnythingElse)
{
    EXPECT_EQ(source.starts, 1);
    ASSERT_TRUE(source.nameFilter);
    // With the default list, matching ignores the letter case of the file name; hidden names and
    // swap files are refused.
    EXPECT_TRUE(source.nameFilter("Report.DOCX"));
    EXPECT_FALSE(source.nameFilter("movie.avi"));
    EXPECT_FALSE(source.nameFilter("readme"));

    EXPECT_FALSE(source.nameFilter(".txt"));
    EXPECT_FALSE(source.nameFilter("notes.txt.swp"));

    // The list is compared with the lower-cased extension of the file, so ".avi" matches "AVI" and
    // ".ñoo" matches "ÑOO", but the entry ".TXT" never matches.
    Write(t.settings(), Keys::SelectedExtensions, FormatExtensionList({".avi", ".ñoo", ".TXT"}));
    EXPECT_TRUE(watcher.Execute());
    EXPECT_EQ(source.stops, 1);
    EXPECT_TRUE(source.nameFilter("movie.AVI"));
    EXPECT_FALSE(source.nameFilter("notes.txt"));
    EXPECT_FALSE(source.nameFilter("NOTES.TXT")); // the key is lower case; entries are compared exactly
    // The filter gets names as local 8-bit bytes, so the non-ASCII case is passed through
    // toLocal8Bit.
    EXPECT_TRUE(source.nameFilter(QString::fromUtf8("m.ÑOO").toLocal8Bit()));
    EXPECT_FALSE(source.nameFilter(QString::fromUtf8("m.ñooo").toLocal8Bit()));

    Write(t.settings(), Keys::ShellAsSource, false);
    // With the setting off, Execute returns false and stops the source without any status text;
    // Stop after that still counts as a stop at the source.
    EXPECT_FALSE(watcher.Execute());
    EXPECT_FALSE(source.isRunning());
    watcher.Stop();
    EXPECT_EQ(source.stops, 2);
    EXPECT_TRUE(t.prompts.statusTexts.isEmpty());

    // The system refuses: the program goes on and says so.
    Write(t.settings(), Keys::ShellAsSource, true);
    // When the source refuses to start, Execute returns false and the failure is reported in the
    // status bar.
    source.refuseStart = true;
    EXPECT_FALSE(watcher.Execute());
    EXPECT_EQ(t.prompts.statusTexts, QStringList({"Could not register SHChangeNotify"}));
}

// Running out of watches is reported only once, with max_user_watches and the first path. Each
// queue overflow is reported, with its count appended when one is given.
TEST_F(ShellWatcherTest, OutOfWatchesIsToldOnceAndEveryLossOfNotices)
{
    source.shortfall(WatchShortfall::OutOfWatches, QStringLiteral("/home/u/deep"));
    source.shortfall(WatchShortfall::OutOfWatches, QStringLiteral("/home/u/other"));
    source.shortfall(WatchShortfall::QueueOverflow, QString());
    source.shortfall(WatchShortfall::QueueOverflow, QStringLiteral("40")); // every loss is told, with its count
    ASSERT_EQ(t.prompts.statusTexts.size(), 3);
    EXPECT_TRUE(t.prompts.statusTexts[0].contains(QStringLiteral("max_user_watches")));
    EXPECT_TRUE(t.prompts.statusTexts[0].endsWith(QStringLiteral("/home/u/deep")));
    EXPECT_TRUE(t.prompts.statusTexts[1].endsWith(QStringLiteral("too many files changed at once")));
    EXPECT_TRUE(t.prompts.statusTexts[2].endsWith(QStringLiteral("too many files changed at once (40)")));
}

// A list starts with ";" and holds entries written as length, ':' and text, where the length
// counts characters. Parsing stops at the first bad entry and keeps the entries read before it; a
// list without the leading ";" or with an oversized length gives none. The default list holds 41
// entries and formats back to the same text.
TEST(SelectedExtensions, ListsAreReadByTheirLengthPrefixes)
{
    const QStringList defaults = ParseExtensionList(DefaultSelectedExtensions);
    EXPECT_EQ(defaults.size(), 41);
    EXPECT_EQ(defaults.first(), ".3ds");
    EXPECT_TRUE(defaults.contains(".c"));
    EXPECT_TRUE(defaults.contains(".shtml"));
    EXPECT_EQ(defaults.last(), ".xml");
    EXPECT_EQ(FormatExtensionList(defaults), DefaultSelectedExtensions);

    const struct
    {
        QString value;
        QStringList extensions;
    } cases[] = {
        {";4:.TXT3:.md", {".TXT", ".md"}},        // kept as written
        {";10:.extension", {".extension"}},       // two-digit lengths
        {";4:.ñoo", {".ñoo"}},                    // lengths count characters
        {";4:.a:b", {".a:b"}},                    // the text may hold the separators
        {";4:.txt3", {".txt"}},                   // a cut-off entry ends the list
        {";4:.txt9:.md", {".txt"}},               // a length beyond the end
        {";4:.txtx:.md", {".txt"}},               // no number
        {";4:.txt+3:.md", {".txt"}},
        {";4:.txt0:", {".txt"}},
        {"4:.txt", {}},                           // no leading ";"
        {";", {}},
        {"", {}},
        {";99999999999:.x", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.value));
        EXPECT_EQ(ParseExtensionList(c.value), c.extensions);
    }
}

// An empty setting falls back to the 41 defaults, both before anything is written and after the
// setting is cleared again.
TEST(SelectedExtensions, AnEmptySettingMeansTheDefaults)
{
    SettingsStore store;
    EXPECT_EQ(SelectedExtensionSet(store).size(), 41);
    Write(store, Keys::SelectedExtensions, QStringLiteral(";4:.txt"));
    EXPECT_EQ(SelectedExtensionSet(store), QSet<QString>({".txt"}));
    Write(store, Keys::SelectedExtensions, QString());
    EXPECT_EQ(SelectedExtensionSet(store).size(), 41);
}
} // namespace
