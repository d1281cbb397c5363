/*
 * Checks how the repository's limits remove items and their files. The tests cover the item-count
 * limit, the size limit in kilobytes, the purge of items older than a number of days, and the
 * deletion of an item's stored copy in the working folder. Each test writes a setting and builds
 * records through TestState at times relative to its clock. It then calls EnforceLimits,
 * AppendItem, PurgeOldItems or DeleteItemFiles and compares the captions still stored, or the
 * files left on disk. Items created with the protection flag stay under each of these limits. The
 * fixture counts calls of the table's post and delete hooks so tests can check how often the
 * repository is written.
 */
#include "TestState.h"

#include "capture/TextItems.h"
#include "core/DateTime.h"
#include "core/repository/Limits.h"
#include "core/settings/SettingsKeys.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

// Fixture for every test below: a fresh TestState per test plus a counter of table writes.
class LimitsTest : public ::testing::Test
{
protected:
    TestState t;
    // Incremented by the table's after-post and after-delete hooks. Tests that check it set it
    // back to zero after building their records, so only the writes made by the call under test
    // are counted.
    int saves = 0;
    void SetUp() override
    {
        t.table().setAfterPost([this] { ++saves; });
        t.table().setAfterDelete([this] { ++saves; });
    }
    // Items a (oldest) .. in the order given, one hour apart.
    void addItems(const QList<QPair<QString, bool>> &items)
    {
        // Starting ten days before the test clock keeps every item in the past, and the one-hour
        // steps give each one a distinct time. The first item given is the oldest: with a, b, c, a
        // sits at -10 days, b one hour later and c two hours later.
        QDateTime when = t.clock.addDays(-10);
        for (const auto &item : items) {
            // item.second goes in as the record's flag; items created with true are the ones these
            // tests expect every limit to spare.
            t.addRecord(item.first, 0, when, item.second);
            when = when.addSecs(3600);
        }
    }
};

TEST_F(LimitsTest, ItemCountLeavesRoomForTheNewItem)
{
    struct Case
    {
        int limit;
        QList<QPair<QString, bool>> items;
        QStringList kept; // before the new one is appended
    };
    // With limit 3 and three unprotected items only two stay, leaving room for the new item, and
    // the oldest, a, goes. Protected items count toward the limit but are never chosen, so the
    // oldest unprotected one is removed instead (a kept, b removed). With limit 1 no unprotected
    // item may stay. A negative limit removes nothing.
    const Case cases[] = {
        {3, {{"a", false}, {"b", false}, {"c", false}}, {"b", "c"}},
        {3, {{"a", true}, {"b", true}, {"c", true}}, {"a", "b", "c"}},
        {3, {{"a", true}, {"b", false}, {"c", false}}, {"a", "c"}},
        {1, {{"a", false}, {"b", true}, {"c", false}}, {"b"}},
        {-5, {{"a", false}, {"b", false}}, {"a", "b"}},
    };
    for (const Case &c : cases) {
        // Clearing the table makes each case start from its own items only.
        t.table().clear();
        addItems(c.items);
        Write(t.settings(), Keys::LimitItems, c.limit);
        EnforceLimits(t.state);
        EXPECT_EQ(t.storedCaptions(), c.kept) << "limit " << c.limit;
        // EnforceLimits must close any bulk update, also when it deletes nothing, as in the
        // all-protected and negative-limit cases.
        EXPECT_FALSE(t.table().inBulkUpdate());
    }
}

TEST_F(LimitsTest, AppendWithLimitKeepsAtMostLimitItems)
{
    // Four appends under a limit of 3 leave the three newest. The compared captions carry no
    // trailing CR LF from the appended text.
    Write(t.settings(), Keys::LimitItems, 3);
    for (const char *text : {"one", "two", "three", "four"})
        AppendItem(t.state, QString::fromLatin1(text) + QStringLiteral("\r\n"), 0);
    EXPECT_EQ(t.storedCaptions(), (QStringList{"two", "three", "four"}));
}

TEST_F(LimitsTest, OldestByLastUsedGoesFirstNotStoredOrder)
{
    // "new" is the first row but was used one day ago; "old" is the second row at five days. Limit
    // 2 leaves room for one item, so the older time decides, not the row order.
    t.addRecord(QStringLiteral("new"), 0, t.clock.addDays(-1));
    t.addRecord(QStringLiteral("old"), 0, t.clock.addDays(-5));
    Write(t.settings(), Keys::LimitItems, 2);
    EnforceLimits(t.state);
    EXPECT_EQ(t.storedCaptions(), QStringList{"new"});
}

TEST_F(LimitsTest, SizeLimitSmallerThanSettingsFolderDeletesEveryUnprotectedItem)
{
    // A 4096-byte file in the settings folder alone is 4 KB, above the 1 KB limit, so removing
    // items cannot bring the total under it. Every unprotected item goes, the protected b stays,
    // and this shows the settings folder counts toward LimitKB.
    t.writeFile(t.folders().settings + QStringLiteral("ClipboardContainer.stm"), QByteArray(4096, 'x'));
    addItems({{"a", false}, {"b", true}, {"c", false}});
    Write(t.settings(), Keys::LimitKB, 1);
    EnforceLimits(t.state);
    EXPECT_EQ(t.storedCaptions(), QStringList{"b"});
}

TEST_F(LimitsTest, SizeLimitStopsOnceTheFolderFits)
{
    addItems({{"a.bin", false}, {"b.bin", false}, {"c.bin", false}});
    for (int row = 0; row < 3; ++row) {
        // Content type 1 is a kind whose stored copy in the working folder DeleteItemFiles
        // removes. The three 10 KB files below therefore count toward the limit and go with their
        // items.
        t.table().updateItem(t.table().storedRecord(row).values[fID].toInt(), {{fContentType, 1}});
    }
    for (const char *name : {"a.bin", "b.bin", "c.bin"})
        t.writeFile(t.folders().working + QString::fromLatin1(name), QByteArray(10 * 1024, 'x'));
    // 3 × 10 KB = 30 KB exceeds 25 KB. Removing the oldest, a.bin, with its file leaves 20 KB,
    // which fits, so deletion stops and b.bin and c.bin keep their files.
    Write(t.settings(), Keys::LimitKB, 25);
    EnforceLimits(t.state);
    EXPECT_EQ(t.storedCaptions(), (QStringList{"b.bin", "c.bin"}));
    EXPECT_FALSE(QFile::exists(t.folders().working + QStringLiteral("a.bin")));
    EXPECT_TRUE(QFile::exists(t.folders().working + QStringLiteral("b.bin")));
}

TEST_F(LimitsTest, PurgeDeletesBeforeStartOfDayAndSavesOnce)
{
    // Start of yesterday on the test clock's date; with OlderThanDays 1 this is the cutoff.
    const QDateTime midnightYesterday(t.clock.date().addDays(-1), QTime(0, 0));
    // One minute before the cutoff, so it is purged.
    t.addRecord(QStringLiteral("two days"), 0, midnightYesterday.addSecs(-60));
    t.addRecord(QStringLiteral("protected"), 0, midnightYesterday.addDays(-30), true);
    // Exactly at the cutoff and kept: only items strictly before it are purged.
    t.addRecord(QStringLiteral("yesterday 00:00"), 0, midnightYesterday);
    t.addRecord(QStringLiteral("yesterday 23:59"), 0, midnightYesterday.addSecs(23 * 3600 + 59 * 60));
    t.addRecord(QStringLiteral("ancient"), 0, midnightYesterday.addDays(-400));
    // Zeroing here makes the count reflect only the purge.
    saves = 0;
    Write(t.settings(), Keys::OlderThanDays, 1);
    PurgeOldItems(t.state);
    EXPECT_EQ(t.storedCaptions(), (QStringList{"protected", "yesterday 00:00", "yesterday 23:59"}));
    // Two items are deleted ("two days" and "ancient") but the repository is written once, and the
    // table's hooks are enabled again afterwards.
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(t.table().hooksEnabled());
}

TEST_F(LimitsTest, PurgeWithNothingOldWritesNothing)
{
    addItems({{"a", false}});
    saves = 0;
    // The single item is 10 days old, inside 30 days: nothing is deleted and nothing is written.
    Write(t.settings(), Keys::OlderThanDays, 30);
    PurgeOldItems(t.state);
    EXPECT_EQ(saves, 0);
    // 0 days deletes nothing. If it meant "before today", the 10-day-old item would go.
    Write(t.settings(), Keys::OlderThanDays, 0);
    PurgeOldItems(t.state);
    EXPECT_EQ(t.table().storedCount(), 1);
}

TEST_F(LimitsTest, DeleteItemFilesByKind)
{
    const QString w = t.folders().working;
    t.writeFile(w + QStringLiteral("image7.jpg"), "jpg");
    t.writeFile(w + QStringLiteral("image7.jpg-File.zip"), "zip");
    t.writeFile(w + QStringLiteral("tree/sub/deep/f.txt"), "f");
    t.writeFile(w + QStringLiteral("notes.rtf"), "rtf");

    // With ZipFolder on, kind 11 removes both the plain copy and its "-File.zip" form.
    Write(t.settings(), Keys::ZipFolder, true);
    DeleteItemFiles(t.state, 11, QStringLiteral("image7.jpg"));
    EXPECT_FALSE(QFile::exists(w + QStringLiteral("image7.jpg-File.zip")));
    EXPECT_FALSE(QFile::exists(w + QStringLiteral("image7.jpg"))) << "both forms of the copy go";

    Write(t.settings(), Keys::ZipFolder, false);
    // Kind 2 with a folder caption removes the folder together with its nested subfolders.
    DeleteItemFiles(t.state, 2, QStringLiteral("tree"));
    EXPECT_FALSE(QDir(w + QStringLiteral("tree")).exists());

    DeleteItemFiles(t.state, 6, QStringLiteral("notes.rtf"));
    EXPECT_TRUE(QFile::exists(w + QStringLiteral("notes.rtf"))) << "text kinds have no stored copy";

    // No assertion: a copy that does not exist must not make the call fail.
    DeleteItemFiles(t.state, 1, QStringLiteral("missing.txt")); // nothing to delete is fine
}

TEST_F(LimitsTest, CaptionsThatLeaveTheWorkingFolderDeleteNothing)
{
    const QString outside = t.writeFile(t.folders().program + QStringLiteral("precious.txt"), "keep");
    t.writeFile(t.folders().working + QStringLiteral("keep.txt"), "keep");
    // An empty caption, "." and ".." point at the working folder itself or its parent, and
    // "../precious.txt" points outside it. For kinds 1 and 2 none of them may delete the outside
    // file or the working folder's content.
    for (const char *caption : {"../precious.txt", "", ".", ".."}) {
        DeleteItemFiles(t.state, 1, QString::fromLatin1(caption));
        DeleteItemFiles(t.state, 2, QString::fromLatin1(caption));
    }
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_TRUE(QFile::exists(t.folders().working + QStringLiteral("keep.txt")));
}

TEST_F(LimitsTest, DeleteItemFilesRemovesEveryFormWhateverZipFolderSaysNow)
{
    // A copy made before "ZipFolder" was switched keeps its old form; it must go with its item, or it
    // stays forever and keeps counting toward "LimitKB".
    const QString w = t.folders().working;
    // Each pass runs under one ZipFolder value. The first pass's files are all gone before the
    // second pass writes them again.
    for (const bool zipped : {false, true}) {
        SCOPED_TRACE(zipped);
        Write(t.settings(), Keys::ZipFolder, zipped);
        const struct
        {
            int kind;
            QStringList made;
        } cases[] = {
            {1, {QStringLiteral("a.txt"), QStringLiteral("a.txt-File.zip")}},
            {9, {QStringLiteral("only-plain.txt")}},
            {3, {QStringLiteral("only-zip.jpg-File.zip")}},
            {2, {QStringLiteral("tree/sub/f.txt"), QStringLiteral("tree-Folder.zip")}},
            {2, {QStringLiteral("flat-Folder.zip")}},
        };
        // Every name is created under the working folder; "tree/sub/f.txt" also creates the nested
        // folders.
        for (const auto &c : cases)
            for (const QString &name : c.made)
                t.writeFile(w + name, "x");
        // Kind 1 is used for all three single-file captions. Under either setting, the plain form,
        // the zip form or both must go.
        for (const QString &caption : {QStringLiteral("a.txt"), QStringLiteral("only-plain.txt"), QStringLiteral("only-zip.jpg")})
            DeleteItemFiles(t.state, 1, caption);
        DeleteItemFiles(t.state, 2, QStringLiteral("tree"));
        DeleteItemFiles(t.state, 2, QStringLiteral("flat"));
        // Only the first path component is checked, so for "tree/sub/f.txt" the whole folder tree
        // must be gone.
        for (const auto &c : cases)
            for (const QString &name : c.made)
                EXPECT_FALSE(QFileInfo::exists(w + name.section(QLatin1Char('/'), 0, 0))) << name.toStdString();
    }
}

TEST_F(LimitsTest, KbLimitGetsUnderItWhenZipFolderWasSwitched)
{
    // Copies stored zipped, then "ZipFolder" switched off: deleting the oldest items must free their space.
    const QString w = t.folders().working;
    addItems({{QStringLiteral("old1.bin"), false}, {QStringLiteral("old2.bin"), false}, {QStringLiteral("new.bin"), false}});
    for (int row = 0; row < 3; ++row) {
        t.table().updateItem(t.table().storedRecord(row).values[fID].toInt(), {{fContentType, 1}});
        const QString caption = t.table().storedRecord(row).values[fCaption].toString();
        // Each item has only a 40 KB "-File.zip" copy and no plain one.
        t.writeFile(w + caption + QStringLiteral("-File.zip"), QByteArray(40 * 1024, 'x'));
    }
    Write(t.settings(), Keys::ZipFolder, false);
    // 3 × 40 KB = 120 KB exceeds 100 KB. Removing old1.bin with its zip leaves 80 KB, which fits,
    // so old2.bin and new.bin stay.
    Write(t.settings(), Keys::LimitKB, 100);
    EnforceLimits(t.state);
    EXPECT_EQ(t.storedCaptions(), (QStringList{QStringLiteral("old2.bin"), QStringLiteral("new.bin")}));
    EXPECT_FALSE(QFileInfo::exists(w + QStringLiteral("old1.bin-File.zip")));
}

TEST_F(LimitsTest, TheSettingsFolderIsNeverAStoredCopy)
{
    // An imported or foreign repository may hold a folder item named like the settings folder: deleting it
    // must not delete the repository and the settings with it.
    const QString repository = t.writeFile(t.folders().settings + QStringLiteral("ClipboardContainer.stm"), "items");
    const QString zip = t.writeFile(t.folders().working + QStringLiteral("HoardlySettings-Folder.zip"), "zip");
    // Every kind, both ZipFolder values, and captions differing in letter case, with a trailing
    // slash or a leading "./", are tried.
    for (const bool zipped : {false, true}) {
        Write(t.settings(), Keys::ZipFolder, zipped);
        for (const int kind : {1, 2, 3, 7})
            for (const char *caption : {"HoardlySettings", "hoardlysettings", "HoardlySettings/", "a/b", "./HoardlySettings"})
                DeleteItemFiles(t.state, kind, QString::fromLatin1(caption));
    }
    // Afterwards the repository file, the settings folder and the zip named after that folder all
    // still exist.
    EXPECT_TRUE(QFileInfo::exists(repository));
    EXPECT_TRUE(QFileInfo(t.folders().settings).isDir());
    EXPECT_TRUE(QFileInfo::exists(zip));
}
