/*
 * Tests of CheckData, which checks the working folder against the item list. Each test builds a
 * folder and items through TestState, runs the check, then reads back its DataCheckResult
 * (problems, log lines, progress, cancellation) and what is left on disk. The check deletes items
 * whose copy or caption is missing and sets aside files that no item owns, either in the desktop
 * trash or in a timestamped orphans folder under the settings folder. Surplus versions and unused
 * icons go too, and item kinds are renumbered to follow the icon list. SetUp resets the icon list
 * before a test pushes any icons.
 */
#include "TestState.h"

#include "capture/ItemIcons.h"
#include "core/files/FileHelpers.h"
#include "core/repository/ItemKinds.h"
#include "core/settings/SettingsKeys.h"
#include "datafolders/DataCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// Uses the caption as the content too, so only the caption and the kind matter to the check;
// returns whatever appendItem returns.
int addItem(SharedState &state, const QString &caption, int kind)
{
    ItemRecord record;
    record.values[fCaption] = caption;
    record.values[fTheContent] = caption;
    record.values[fContentType] = kind;
    return state.items.appendItem(std::move(record));
}

// A missing or unreadable file reads as an empty array, so an expectation on a file that is not
// there fails by comparison instead of stopping the test.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class DataCheckTest : public ::testing::Test
{
protected:
    TestState t;
    const QString &W() const { return t.folders().working; }
    // The bytes default to a fixed string for tests where only the file's presence counts; returns
    // the path that TestState wrote.
    QString file(const QString &path, const QByteArray &bytes = "bytes") { return t.writeFile(path, bytes); }
    // The folder the check sets things aside in when there is no trash.
    QString orphansFolder() const
    {
        // The name comes from the test clock in the form yyyy-MM-dd HH-mm-ss, so a test knows it
        // before the check runs; a check run after the clock moves gets a folder of a different
        // name.
        return t.folders().settings + QStringLiteral("Orphans ") + t.clock.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss")) + QLatin1Char('/');
    }
    // After the reset, the first icon a test pushes has index 7, which the tests of unused icons
    // rely on.
    void SetUp() override { ResetItemIcons(t.state); }
};

TEST_F(DataCheckTest, AConsistentFolderLogsOnlyOk)
{
    file(W() + QStringLiteral("a.txt"));
    file(W() + QStringLiteral("Photos/p.jpg"));
    file(W() + QStringLiteral("zipped.txt-File.zip")); // a copy made before "Zip items" changed still counts
    addItem(t.state, QStringLiteral("a.txt"), ContentKind::File);
    addItem(t.state, QStringLiteral("Photos"), ContentKind::Folder);
    addItem(t.state, QStringLiteral("zipped.txt"), ContentKind::File);
    addItem(t.state, QStringLiteral("some text"), ContentKind::Text);
    // 500 is the number of items between progress reports; false keeps orphans out of the desktop
    // trash, which the trash tests ask for with true.
    const DataCheckResult result = CheckData(t.state, 500, false);
    EXPECT_EQ(result.problems, 0);
    // The log must not be empty, or the loop below would pass without checking a single line.
    EXPECT_FALSE(result.log.isEmpty());
    for (const QString &line : result.log)
        EXPECT_TRUE(line.endsWith(QStringLiteral(": OK"))) << line.toStdString();
    EXPECT_EQ(ProblemsText(t.state, 0), QStringLiteral("0 Problems were found and fixed"));
    // All four items stay, the text item included, since a text item needs no copy.
    EXPECT_EQ(t.state.items.storedCount(), 4);
}

TEST_F(DataCheckTest, ItemsWithoutTheirCopyOrCaptionAreDeleted)
{
    // Each case is an item's caption and kind and whether the check keeps it; only there.png gets
    // a file written for it.
    const struct
    {
        const char *caption;
        int kind;
        bool kept;
    } cases[] = {
        {"   ", ContentKind::Text, false},
        {"text", ContentKind::Text, true},
        {"missing.txt", ContentKind::File, false},
        {"MissingFolder", ContentKind::Folder, false},
        {"..", ContentKind::Folder, false}, // names the folder above: no copy of an item
        {"HoardlySettings", ContentKind::Folder, false},
        {"there.png", 8, true},
    };
    file(W() + QStringLiteral("there.png"));
    QStringList kept;
    for (const auto &c : cases) {
        addItem(t.state, QString::fromUtf8(c.caption), c.kind);
        if (c.kept)
            kept << QString::fromUtf8(c.caption);
    }
    // The two pushed icons take indexes 7 and 8; kind 8 is used by there.png, so icon 7 is unused
    // and its deletion adds one Deleted line.
    for (int i = 0; i < 2; ++i)
        t.state.itemIcons.push_back(QImage(24, 24, QImage::Format_ARGB32));
    const DataCheckResult result = CheckData(t.state, 500, false);
    EXPECT_EQ(t.storedCaptions(), kept);
    EXPECT_EQ(result.log.filter(QStringLiteral(": Deleted")).size(), 5 + 1); // and the unused icon 7
}

TEST_F(DataCheckTest, OrphansAreSetAsideNeverDeleted)
{
    // Three entries have no item: mine.doc, the Holiday folder and x-Folder.zip; each is moved
    // aside with its bytes, which makes problems 3.
    file(W() + QStringLiteral("mine.doc"), "the user's document");
    file(W() + QStringLiteral("Holiday/p1.jpg"), "photo");
    file(W() + QStringLiteral("x-Folder.zip"), "no item x");
    // A synchronising program's dot-folder stays where it is, is logged once as Left alone and is
    // not counted as a problem.
    file(W() + QStringLiteral(".stfolder/marker"), "a synchronising program's");
    file(W() + QStringLiteral("kept.txt"));
    file(W() + QStringLiteral("Album-Folder.zip"));
    file(W() + QStringLiteral("notes.txt"));
    addItem(t.state, QStringLiteral("kept.txt"), ContentKind::File);
    addItem(t.state, QStringLiteral("NOTES.TXT"), ContentKind::Text); // any item's caption, letter case aside
    addItem(t.state, QStringLiteral("Album"), ContentKind::Folder);
    // With zipping on, Album-Folder.zip is the Album item's copy and stays.
    Write(t.settings(), Keys::ZipFolder, true);
    const DataCheckResult result = CheckData(t.state, 500, false);
    EXPECT_EQ(result.problems, 3);
    const QString aside = orphansFolder();
    EXPECT_EQ(readAll(aside + QStringLiteral("mine.doc")), QByteArray("the user's document"));
    EXPECT_EQ(readAll(aside + QStringLiteral("Holiday/p1.jpg")), QByteArray("photo"));
    EXPECT_EQ(readAll(aside + QStringLiteral("x-Folder.zip")), QByteArray("no item x"));
    EXPECT_TRUE(QFileInfo::exists(W() + QStringLiteral(".stfolder/marker")));
    EXPECT_TRUE(QFileInfo::exists(W() + QStringLiteral("kept.txt")));
    EXPECT_TRUE(QFileInfo::exists(W() + QStringLiteral("notes.txt")));
    EXPECT_TRUE(QFileInfo::exists(W() + QStringLiteral("Album-Folder.zip")));
    // Each of the three moves names the orphans folder in its log line.
    EXPECT_EQ(result.log.filter(QStringLiteral("Moved to ") + aside).size(), 3);
    EXPECT_EQ(result.log.filter(QStringLiteral("Left alone")).size(), 1);
}

TEST_F(DataCheckTest, OrphansGoToTheDesktopTrash)
{
    QTemporaryDir home(W() + QStringLiteral("../home-XXXXXX")); // on the working folder's file system
    // XDG_DATA_HOME decides where Qt's move to trash puts the file, so it points at the temporary
    // home during the check; isNull tells an unset variable from an empty one when it is restored.
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    file(W() + QStringLiteral("stray.txt"), "stray");
    const DataCheckResult result = CheckData(t.state, 500, true);
    if (oldData.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", oldData);
    EXPECT_FALSE(QFileInfo::exists(W() + QStringLiteral("stray.txt")));
    // The file must leave the working folder whatever happens; only where it goes depends on the
    // file system.
    ASSERT_EQ(result.log.filter(QStringLiteral("stray.txt: Moved to")).size(), 1);
    // Where the file system has no trash the check puts the file elsewhere, so the trash's content
    // cannot be checked and the test is skipped, printing the log.
    if (result.log.filter(QStringLiteral("Moved to the trash")).isEmpty())
        GTEST_SKIP() << "no trash on this file system: " << result.log.join('\n').toStdString();
    // Trash/files under the data home is where the freedesktop trash layout keeps trashed files.
    EXPECT_EQ(readAll(home.path() + QStringLiteral("/Trash/files/stray.txt")), QByteArray("stray"));
}

TEST_F(DataCheckTest, WithoutATrashOrphansGoIntoTheSettingsFolder)
{
    // A data home that cannot be made (below a file): Qt then drops the file into "files" below the current
    // folder and calls that the trash; the check takes it back and keeps it in the settings folder.
    QTemporaryDir cwd;
    // The current folder becomes an empty temporary one, so that Qt's fallback "files" folder
    // lands where the test can see it; it is set back before any expectation runs.
    const QString oldCwd = QDir::currentPath();
    QDir::setCurrent(cwd.path());
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    // file() returns the path it wrote, so the data home lies below a plain file and cannot be
    // made.
    qputenv("XDG_DATA_HOME", QFile::encodeName(file(W() + QStringLiteral("../not-a-folder")) + QStringLiteral("/data")));
    file(W() + QStringLiteral("stray.txt"), "stray");
    const DataCheckResult result = CheckData(t.state, 500, true);
    QDir::setCurrent(oldCwd);
    if (oldData.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", oldData);
    // The former current folder being empty shows that the check took the file back out of Qt's
    // fallback.
    EXPECT_EQ(QDir(cwd.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    EXPECT_EQ(readAll(orphansFolder() + QStringLiteral("stray.txt")), QByteArray("stray"));
    EXPECT_EQ(result.log.filter(QStringLiteral("stray.txt: Moved to ") + orphansFolder()).size(), 1) << result.log.join('\n').toStdString();
}

TEST_F(DataCheckTest, OldVersionsBeyondTheSettingAreSetAside)
{
    file(W() + QStringLiteral("a.txt"));
    // z.txt's copy exists only as an archive, so its version below carries the archive's name.
    file(W() + QStringLiteral("z.txt-File.zip"));
    addItem(t.state, QStringLiteral("a.txt"), ContentKind::File);
    addItem(t.state, QStringLiteral("z.txt"), ContentKind::File);
    // A version file is named as a number, a semicolon and the stored copy's name; the 5 cases
    // with kept false are the 5 problems expected below.
    const struct
    {
        const char *name;
        bool kept;
    } cases[] = {
        {"0;a.txt", true}, {"1;a.txt", true}, {"2;a.txt", false}, {"0;gone.txt", false},
        {"0;z.txt-File.zip", true}, {"no number", false}, {"x;a.txt", false}, {";a.txt", false},
    };
    for (const auto &c : cases)
        file(t.folders().versions + QString::fromUtf8(c.name), c.name);
    // With 3 to keep, versions 0 and 1 stay and 2 goes aside, so a version numbered n is kept only
    // when n is below the setting minus one; with the setting at 1, none is kept.
    Write(t.settings(), Keys::FileVersionsToKeep, 3);
    const DataCheckResult result = CheckData(t.state, 500, false);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(QFileInfo::exists(t.folders().versions + name), c.kept);
        if (!c.kept) {
            // A set-aside version keeps its name under Versions/ in the orphans folder.
            EXPECT_EQ(readAll(orphansFolder() + QStringLiteral("Versions/") + name), QByteArray(c.name));
        }
    }
    EXPECT_EQ(result.problems, 5);

    // One version to keep: every version file goes aside.
    Write(t.settings(), Keys::FileVersionsToKeep, 1);
    // Moving the clock one second gives the second check an orphans folder of its own.
    t.clock = t.clock.addSecs(1);
    CheckData(t.state, 500, false);
    EXPECT_EQ(QDir(t.folders().versions).entryList(QDir::Files), QStringList());
}

TEST_F(DataCheckTest, UnusedIconsAreRemovedAndKindsRenumbered)
{
    // Icons 7..11; 9 is used by no item. No rich-text item: built-in icon 6 stays.
    for (int i = 7; i <= 11; ++i) {
        QImage image(24, 24, QImage::Format_ARGB32);
        // Each icon gets its own shade of red, so the comparison below can tell icon 10 from its
        // neighbours after the shift.
        image.fill(QColor(i * 20, 0, 0));
        t.state.itemIcons.push_back(image);
        if (i != 9) {
            file(W() + QStringLiteral("f%1.bin").arg(i));
            addItem(t.state, QStringLiteral("f%1.bin").arg(i), i);
        }
    }
    // A copy of icon 10 is taken before the check; once icon 9 is removed, it must be found at
    // index 9.
    const QImage ten = t.state.itemIcons[10];
    const DataCheckResult result = CheckData(t.state, 500, false);
    EXPECT_EQ(result.problems, 1);
    EXPECT_EQ(result.log.filter(QStringLiteral("Checking image: 9: Deleted")).size(), 1);
    // The 7 icons left by the reset plus the 5 pushed make 12; removing one leaves 11.
    EXPECT_EQ(t.state.itemIcons.size(), 11);
    EXPECT_EQ(t.state.itemIcons[9], ten);
    QList<int> kinds;
    for (int row = 0; row < t.state.items.storedCount(); ++row)
        kinds << int(t.state.items.storedRecord(row).values.number(fContentType));
    // Kinds 10 and 11 drop by one to follow their icons; 7 and 8 lie below the removed index and
    // stay.
    EXPECT_EQ(kinds, (QList<int>{7, 8, 9, 10}));
    // The shortened icon list is written to Icons.stm in the settings folder.
    EXPECT_TRUE(QFileInfo::exists(t.folders().settings + QStringLiteral("Icons.stm")));

    // Renumbering at 8 lowers every kind above 8 by one and leaves 8 itself, so 7, 8, 9, 10
    // becomes 7, 8, 8, 9.
    RenumberContentTypes(t.state, 8);
    kinds.clear();
    for (int row = 0; row < t.state.items.storedCount(); ++row)
        kinds << int(t.state.items.storedRecord(row).values.number(fContentType));
    EXPECT_EQ(kinds, (QList<int>{7, 8, 8, 9}));
}

TEST_F(DataCheckTest, TenThousandOrphansAndOneSave)
{
    for (int i = 0; i < 10000; ++i)
        file(W() + QStringLiteral("orphan%1").arg(i));
    // A blank caption adds one deleted item to the 10000 moved files, so the one save must cover
    // both kinds of fix.
    addItem(t.state, QStringLiteral("   "), ContentKind::Text);
    int saves = 0;
    // Both hooks count as saves; however many fixes there are, the item list must be saved once.
    t.state.items.setAfterPost([&] { ++saves; });
    t.state.items.setAfterDelete([&] { ++saves; });
    const DataCheckResult result = CheckData(t.state, 500, false);
    EXPECT_EQ(result.problems, 10001);
    EXPECT_EQ(saves, 1);
    // Only the settings folder is left in the working folder.
    EXPECT_EQ(QDir(W()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("HoardlySettings")});
    EXPECT_EQ(QDir(orphansFolder()).entryList(QDir::Files).size(), 10000);
}

TEST_F(DataCheckTest, ACancelledCheckSaysHowFarItGot)
{
    for (int i = 0; i < 30; ++i)
        addItem(t.state, i % 2 ? QStringLiteral("text") : QStringLiteral("gone%1.txt").arg(i), i % 2 ? 0 : 1);
    // With a report every 10 items, reports come at 0, 10 and 20; the third one cancels, so 20
    // items were checked and 10 of them were missing copies.
    t.prompts.cancelAfterProgress = 3;
    const DataCheckResult result = CheckData(t.state, 10, false);
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.progress, QStringLiteral("Checking items: 20 of 30"));
    EXPECT_EQ(t.state.items.storedCount(), 20); // the 10 missing copies found so far are gone, no more
}
} // namespace
