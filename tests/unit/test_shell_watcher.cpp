#include "FakeFileChangeSource.h"
#include "FileSizeLimit.h"
#include "TestState.h"

#include "capture/ItemIcons.h"
#include "capture/SelectedExtensions.h"
#include "capture/ShellWatcher.h"
#include "core/settings/SettingsKeys.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {
using Kind = FileChange::Kind;
enum Make { File, Folder, Nothing };

class ShellWatcherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetItemIcons(t.state);
        t.state.itemIcons.entryCount = 7;
        home = t.folders().program + QStringLiteral("home");
        Write(t.settings(), Keys::ShellAsSource, true);
        watcher.isActive = [this] { return active; };
        ASSERT_TRUE(watcher.Execute());
    }
    QString file(const QString &relative, const QByteArray &bytes = "data")
    {
        return t.writeFile(home + QLatin1Char('/') + relative, bytes);
    }
    QStringList captions()
    {
        QStringList result;
        for (int row = 0; row < t.table().storedCount(); ++row)
            result << t.table().storedRecord(row).values[fCaption].toString();
        return result;
    }
    void later(int ms) { t.clock = t.clock.addMSecs(ms); }

    TestState t;
    QString home;
    bool active = true;
    FakeFileChangeSource source;
    ShellWatcher watcher{t.state, &source};
};

TEST_F(ShellWatcherTest, FilterTakesOnlyExistingFilesOfSelectedExtensionsOutsideTrashAndOwnFolders)
{
    const QString trash = ShellWatcher::UserTrashFolder();
    const struct
    {
        const char *name; // below home, or absolute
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
        {"docs/notes.", File, false},
        {"docs/notes.txt.swp", File, false},      // an editor's swap file
        {"folder.txt", Folder, false},            // folders never
        {"gone.txt", Nothing, false},             // written and removed before the notice was handled
        {"$Recycle.Bin/old.txt", File, false},
        {"drive/.Trash-1000/files/old.txt", File, false},
        {"drive/.Trash/1000/files/old.txt", File, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = home + QLatin1Char('/') + QLatin1String(c.name);
        if (c.make == File)
            file(QLatin1String(c.name), QByteArray(c.name));
        else if (c.make == Folder)
            QDir().mkpath(path);
        const int before = t.table().storedCount();
        EXPECT_EQ(watcher.ShellItemChanged(path), c.stored);
        EXPECT_EQ(t.table().storedCount(), before + (c.stored ? 1 : 0));
    }
    // The user's trash, the working folder and the settings folder.
    for (const QString &path : {t.writeFile(trash + QStringLiteral("/files/hoardly-test-deleted.txt"), "x"),
                                t.writeFile(t.folders().working + QStringLiteral("copy.txt"), "x"),
                                t.writeFile(t.folders().settings + QStringLiteral("list.txt"), "x")}) {
        SCOPED_TRACE(qPrintable(path));
        EXPECT_FALSE(watcher.ShellItemChanged(path));
        if (path.startsWith(trash))
            QFile::remove(path);
    }
    EXPECT_EQ(captions(), QStringList({"report.doc", "report.docx", "NOTES.TXT", "archive.tar.py"}));
}

TEST_F(ShellWatcherTest, TrashPathsOfBothSystems)
{
    const QString trash = QStringLiteral("/home/u/.local/share/Trash");
    EXPECT_TRUE(ShellWatcher::IsTrashPath(QStringLiteral("/home/u/.local/share/Trash/files/a.txt"), trash));
    EXPECT_TRUE(ShellWatcher::IsTrashPath(QStringLiteral("/home/u/.local/share/Trash"), trash));
    EXPECT_TRUE(ShellWatcher::IsTrashPath(QStringLiteral("/media/u/Stick/.Trash-1000/files/a.txt"), trash));
    EXPECT_TRUE(ShellWatcher::IsTrashPath(QStringLiteral("/mnt/c/$RECYCLE.BIN/S-1/a.txt"), trash));
    EXPECT_FALSE(ShellWatcher::IsTrashPath(QStringLiteral("/home/u/.local/share/TrashCan/a.txt"), trash));
    EXPECT_FALSE(ShellWatcher::IsTrashPath(QStringLiteral("/home/u/Trash-notes/a.txt"), trash));
    EXPECT_FALSE(ShellWatcher::IsTrashPath(QStringLiteral("/home/u/my.Trashy/a.txt"), trash));
}

TEST_F(ShellWatcherTest, ActiveAndSettingComeFirstAndTheWatchingStays)
{
    const QString notes = file(QStringLiteral("notes.txt"));
    active = false;
    source.deliver(Kind::Written, notes);
    EXPECT_TRUE(source.isRunning());
    Write(t.settings(), Keys::ShellAsSource, false);
    active = true;
    later(5000);
    source.deliver(Kind::Written, notes);
    EXPECT_EQ(t.table().storedCount(), 0);
    Write(t.settings(), Keys::ShellAsSource, true);
    later(5000);
    source.deliver(Kind::Written, notes);
    EXPECT_EQ(captions(), QStringList({"notes.txt"}));
}

TEST_F(ShellWatcherTest, RepeatsInARowFireOnceAndAgainAfterAnotherNoticeOrLater)
{
    const QString a = file(QStringLiteral("a.txt")), b = file(QStringLiteral("b.txt"));
    int passes = 0;
    QObject::connect(&watcher, &ShellWatcher::passFinished, [&] { ++passes; });
    source.deliver(Kind::Written, a);
    source.deliver(Kind::Written, a.toUpper().replace(home.toUpper(), home)); // same path, other case
    EXPECT_EQ(passes, 1);
    source.deliver(Kind::MovedIn, a); // another kind is another notice
    EXPECT_EQ(passes, 2);
    source.deliver(Kind::Written, b);
    source.deliver(Kind::Written, a);
    EXPECT_EQ(passes, 4);
    // A save of the same file a while later is a new version, not a repeat.
    later(ShellWatcher::kRepeatWindowMs + 1);
    source.deliver(Kind::Written, a);
    EXPECT_EQ(passes, 5);
    later(ShellWatcher::kRepeatWindowMs);
    source.deliver(Kind::Written, a);
    EXPECT_EQ(passes, 5);
    EXPECT_EQ(captions(), QStringList({"a.txt", "b.txt"}));
}

TEST_F(ShellWatcherTest, RenameStoresTheNewName)
{
    const QString b = file(QStringLiteral("b.txt"));
    source.deliver(Kind::MovedIn, b, home + QStringLiteral("/a.txt"));
    EXPECT_EQ(captions(), QStringList({"b.txt"}));
    EXPECT_EQ(t.table().text(fTheContent), b);
}

TEST_F(ShellWatcherTest, SavingAgainReplacesTheCopyAndKeepsAVersion)
{
    Write(t.settings(), Keys::FileVersionsToKeep, 3);
    const QString notes = file(QStringLiteral("notes.txt"), "first");
    source.deliver(Kind::Written, notes);
    later(5000);
    file(QStringLiteral("notes.txt"), "second");
    source.deliver(Kind::Written, notes);
    EXPECT_EQ(captions(), QStringList({"notes.txt"}));
    QFile copy(t.folders().working + QStringLiteral("notes.txt")), version(t.folders().versions + QStringLiteral("0;notes.txt"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly) && version.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), "second");
    EXPECT_EQ(version.readAll(), "first");
    EXPECT_EQ(t.table().integer(fTimesUsed), 2); // touched at each store
}

TEST_F(ShellWatcherTest, ALargeNewFileBringsUpTheSizeQuestion)
{
    Write(t.settings(), Keys::WarnLimit, 1);
    const QString big = file(QStringLiteral("big.txt"), QByteArray(2 * 1024 * 1024, 'x'));
    t.prompts.answers = {IPrompts::Button::Cancel};
    source.deliver(Kind::Written, big);
    EXPECT_EQ(t.prompts.questions.size(), 1);
    EXPECT_EQ(t.table().storedCount(), 0);
}

TEST_F(ShellWatcherTest, PathsArrivingWhileAQuestionIsOpenWaitTheirTurn)
{
    Write(t.settings(), Keys::WarnLimit, 1);
    const QString big = file(QStringLiteral("big.txt"), QByteArray(2 * 1024 * 1024, 'x'));
    const QString small = file(QStringLiteral("small.txt"));
    t.prompts.onQuestion = [&](const QString &) {
        // Delivered by the question's own event loop; the second save of the same file waits as one.
        source.deliver(Kind::Written, small);
        later(ShellWatcher::kRepeatWindowMs + 1);
        source.deliver(Kind::Written, small);
        EXPECT_EQ(t.table().storedCount(), 0);
    };
    t.prompts.answers = {IPrompts::Button::Yes};
    source.deliver(Kind::Written, big);
    EXPECT_EQ(captions(), QStringList({"big.txt", "small.txt"}));
    EXPECT_EQ(t.table().integer(fTimesUsed), 1);
}

TEST_F(ShellWatcherTest, AFailedCopyIsToldInTheStatusBarAndTheNextFileIsStored)
{
    const QString big = file(QStringLiteral("big.txt"), QByteArray(64 * 1024, 'x'));
    const QString small = file(QStringLiteral("small.txt"));
    {
        const FileSizeLimit full(16 * 1024); // the copy fails half-way, as on a full disk
        source.deliver(Kind::Written, big);
    }
    EXPECT_EQ(t.table().storedCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(t.folders().working + QStringLiteral("big.txt")));
    ASSERT_EQ(t.prompts.statusTexts.size(), 1);
    EXPECT_TRUE(t.prompts.statusTexts[0].contains(QStringLiteral("big.txt")));
    EXPECT_TRUE(t.prompts.messages.isEmpty());
    source.deliver(Kind::Written, small);
    EXPECT_EQ(captions(), QStringList({"small.txt"}));
}

TEST_F(ShellWatcherTest, StartsWithTheSettingAndFiltersNamesBeforeAnythingElse)
{
    EXPECT_EQ(source.starts, 1);
    ASSERT_TRUE(source.nameFilter);
    EXPECT_TRUE(source.nameFilter("Report.DOCX"));
    EXPECT_FALSE(source.nameFilter("movie.avi"));
    EXPECT_FALSE(source.nameFilter("readme"));

    EXPECT_FALSE(source.nameFilter(".txt"));
    EXPECT_FALSE(source.nameFilter("notes.txt.swp"));

    Write(t.settings(), Keys::SelectedExtensions, FormatExtensionList({".avi", ".ñoo", ".TXT"}));
    EXPECT_TRUE(watcher.Execute());
    EXPECT_EQ(source.stops, 1);
    EXPECT_TRUE(source.nameFilter("movie.AVI"));
    EXPECT_FALSE(source.nameFilter("notes.txt"));
    EXPECT_FALSE(source.nameFilter("NOTES.TXT")); // the key is lower case; entries are compared exactly
    EXPECT_TRUE(source.nameFilter(QString::fromUtf8("m.ÑOO").toLocal8Bit()));
    EXPECT_FALSE(source.nameFilter(QString::fromUtf8("m.ñooo").toLocal8Bit()));

    Write(t.settings(), Keys::ShellAsSource, false);
    EXPECT_FALSE(watcher.Execute());
    EXPECT_FALSE(source.isRunning());
    watcher.Stop();
    EXPECT_EQ(source.stops, 2);
    EXPECT_TRUE(t.prompts.statusTexts.isEmpty());

    // The system refuses: the program goes on and says so.
    Write(t.settings(), Keys::ShellAsSource, true);
    source.refuseStart = true;
    EXPECT_FALSE(watcher.Execute());
    EXPECT_EQ(t.prompts.statusTexts, QStringList({"Could not register SHChangeNotify"}));
}

TEST_F(ShellWatcherTest, WhatIsNotWatchedIsToldOncePerKind)
{
    source.shortfall(WatchShortfall::OutOfWatches, QStringLiteral("/home/u/deep"));
    source.shortfall(WatchShortfall::OutOfWatches, QStringLiteral("/home/u/other"));
    source.shortfall(WatchShortfall::QueueOverflow, QString());
    ASSERT_EQ(t.prompts.statusTexts.size(), 2);
    EXPECT_TRUE(t.prompts.statusTexts[0].contains(QStringLiteral("max_user_watches")));
    EXPECT_TRUE(t.prompts.statusTexts[0].endsWith(QStringLiteral("/home/u/deep")));
    EXPECT_TRUE(t.prompts.statusTexts[1].contains(QStringLiteral("too many files changed at once")));
}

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
