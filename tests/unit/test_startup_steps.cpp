/*
 * Tests of the start-up steps: making and cleaning the five folders, following the working-folder
 * pointer kept in the settings, and loading settings and items into SharedState.
 * Folders::forProgramFolder lays out every folder under a temporary program folder.
 * CreateStartupFolders runs first, because the later steps expect the folders to exist.
 * LoadSettingsAndItems returns true when it switched folders and reloaded, and throws IoError when
 * the pointer file cannot be read. It sets a damaged settings file aside with one message and
 * leaves the item repository as it was.
 */
#include "settings/LoadSettingsAndItems.h"
#include "app/StartupSteps.h"
#include "core/settings/WorkingFolderSwitch.h"
#include "TestState.h"
#include "core/files/AtomicFile.h"
#include "core/repository/Repository.h"
#include "core/files/Scrambler.h"
#include "core/Errors.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsKeys.h"
#include "core/SharedState.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Makes the parent folders and writes one byte, so the path exists as a file that is not empty.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

// Loads what the folder already holds, changes one key and saves, so the other settings in that
// file are kept.
void writeSetting(const QString &settingsFolder, const SettingKey<const char *> &key, const QString &value)
{
    QDir().mkpath(settingsFolder);
    SettingsStore store;
    LoadSettings(store, settingsFolder);
    Write(store, key, value);
    SaveSettings(settingsFolder, store);
}

// Only the caption is set; a test checks the stored count to see whether a later load replaced the
// items.
void addItem(ItemTable &table, const QString &caption)
{
    ItemRecord item;
    item.values[fCaption] = caption;
    table.appendItem(std::move(item));
}
}

TEST(StartupFolders, CreatesAllFiveAndRemovesOnlyTheLeftovers)
{
    QTemporaryDir dir;
    const Folders folders = Folders::forProgramFolder(dir.path());
    CreateStartupFolders(folders);
    for (const QString &f : {folders.working, folders.settings, folders.temp, folders.versions, folders.unzip})
        EXPECT_TRUE(QFileInfo(f).isDir()) << f.toStdString();
    CreateStartupFolders(folders); // existing folders are fine

    // The generated pages and Images.stm in the settings folder and newversion in the program
    // folder are leftovers. The same hItem.html name in the temp folder is kept, so removal goes
    // by folder as well as by name.
    const QStringList leftovers = {folders.settings + "playable.html", folders.settings + "hItem.html",
                                   folders.settings + "Images.stm", folders.program + "newversion"};
    const QStringList kept = {folders.settings + "HoardlySettings.stm", folders.settings + "Icons.stm",
                              folders.program + "hoardly", folders.temp + "hItem.html"};
    for (const QString &f : leftovers + kept)
        touch(f);
    DeleteLeftovers(folders);
    for (const QString &f : leftovers)
        EXPECT_FALSE(QFileInfo::exists(f)) << f.toStdString();
    for (const QString &f : kept)
        EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString();
}

TEST(StartupFolders, RemovesTheLeftoversOfAnUpdateThatNeverStarted)
{
    QTemporaryDir dir;
    const Folders folders = Folders::forProgramFolder(dir.path());
    CreateStartupFolders(folders);
    touch(folders.program + "hoardly");
    touch(folders.program + "hup");
    // A newversion folder holding a program, with hup beside the program, stands for an update
    // that was prepared but never started; both go and the installed program stays.
    QDir().mkpath(folders.program + "newversion");
    touch(folders.program + "newversion/hoardly");
    // Cleaned reports that something was removed.
    EXPECT_EQ(DeleteLeftovers(folders), RepairOutcome::Cleaned);
    EXPECT_FALSE(QFileInfo::exists(folders.program + "hup"));
    EXPECT_FALSE(QFileInfo::exists(folders.program + "newversion"));
    EXPECT_TRUE(QFileInfo::exists(folders.program + "hoardly"));
}

TEST(StartupFolders, ReportsAFolderItCannotCreate)
{
    QTemporaryDir dir;
    touch(dir.filePath("data")); // a file where the data folder belongs
    // The failing mkpath has to surface as IoError rather than be passed over.
    EXPECT_THROW(CreateStartupFolders(Folders::forProgramFolder(dir.path())), IoError);
}

TEST(WorkingFolderSwitch, FollowsOnlyAValidPointer)
{
    QTemporaryDir dir;
    Folders folders = Folders::forProgramFolder(dir.path());
    CreateStartupFolders(folders);
    const QString other = dir.filePath("other/");
    const QString bare = dir.filePath("bare/");
    QDir().mkpath(other + "HoardlySettings");
    QDir().mkpath(bare);

    // An empty result means stay in the current folder.
    EXPECT_EQ(WorkingFolderToSwitchTo(folders), QString()) << "no pointer yet";

    // Each writeSetting replaces the pointer; only a folder that exists and holds a
    // HoardlySettings folder is returned.
    writeSetting(folders.settings, Keys::CurrentWorkingFolder, dir.filePath("missing/"));
    EXPECT_EQ(WorkingFolderToSwitchTo(folders), QString()) << "a folder that does not exist is not taken";

    writeSetting(folders.settings, Keys::CurrentWorkingFolder, bare);
    EXPECT_EQ(WorkingFolderToSwitchTo(folders), QString()) << "a folder without HoardlySettings is not taken";

    writeSetting(folders.settings, Keys::CurrentWorkingFolder, other);
    EXPECT_EQ(WorkingFolderToSwitchTo(folders), other);
    // Once working in the target folder, a pointer to that same folder gives nothing to switch to.
    folders.setWorking(other);
    EXPECT_EQ(WorkingFolderToSwitchTo(folders), QString()) << "already there";

    // A pointer that went bad while another folder is in use leaves that folder in use.
    writeSetting(folders.data() + "HoardlySettings/", Keys::CurrentWorkingFolder, bare);
    // The bad pointer was written into the data folder's own settings, which differ from the
    // settings in use while other is the working folder.
    EXPECT_EQ(WorkingFolderToSwitchTo(folders), QString());
}

TEST(LoadSettingsAndItems, SwitchesToTheWorkingFolderAndReadsItsSettings)
{
    QTemporaryDir dir;
    SharedState state;
    state.folders = Folders::forProgramFolder(dir.path());
    CreateStartupFolders(state.folders);
    const QString other = dir.filePath("other/");
    // The target folder carries its own DateFormat, and the data folder's settings point to it.
    writeSetting(other + "HoardlySettings/", Keys::DateFormat, QStringLiteral("yyyy-mm-dd"));
    writeSetting(state.folders.settings, Keys::CurrentWorkingFolder, other);
    addItem(state.items, QStringLiteral("from before"));

    // The second argument is false, so the reload that empties the items comes from the switch
    // alone.
    EXPECT_TRUE(LoadSettingsAndItems(state, false));
    EXPECT_EQ(state.folders.working, other);
    // Settings and temp folders are rebuilt from the new working folder, for example other +
    // "HoardlySettings/Temp/".
    EXPECT_EQ(state.folders.settings, other + "HoardlySettings/");
    EXPECT_EQ(state.folders.temp, other + "HoardlySettings/Temp/");
    EXPECT_EQ(Read(state.store(), Keys::DateFormat), QStringLiteral("yyyy-mm-dd"));
    EXPECT_EQ(state.items.storedCount(), 0) << "a switch reloads the items";

    addItem(state.items, QStringLiteral("kept"));
    // No switch this time, so the call returns false and the added item is still there.
    EXPECT_FALSE(LoadSettingsAndItems(state, false));
    EXPECT_EQ(state.items.storedCount(), 1) << "no switch, no reload asked";
}

TEST(LoadSettingsAndItems, ReloadsTheItemsEvenWhenTheSettingsCannotBeRead)
{
    QTemporaryDir dir;
    SharedState state;
    state.folders = Folders::forProgramFolder(dir.path());
    CreateStartupFolders(state.folders);
    // A run that works in another folder reads the data folder's own file for the pointer only.
    const QString other = dir.filePath("other/");
    // The run already works in other, so the data folder's own settings file is read only for the
    // pointer.
    QDir().mkpath(other + "HoardlySettings");
    state.folders.setWorking(other);
    QDir().mkpath(SettingsFilePath(dir.filePath("data/HoardlySettings/"))); // unreadable: a folder in the file's place
    addItem(state.items, QStringLiteral("stale"));

    // The throw comes after the items were dropped: the count of zero shows the stale item is gone
    // even though the load failed.
    EXPECT_THROW(LoadSettingsAndItems(state, true), IoError);
    EXPECT_EQ(state.items.storedCount(), 0);
}

namespace {
// A repository whose items a reset of the settings must leave as they are: a file path with blanks and a
// comma, a folder and a text in line form.
void saveItemsThatLookLikeCommaText(TestState &t)
{
    // The contents hold blanks, commas and a CR LF line end, which a comma-separated reading would
    // split apart.
    t.addRecord(QStringLiteral("a, b.txt"), 7, t.clock, false, QStringLiteral("/home/u/My Docs/a, b.txt"));
    t.addRecord(QStringLiteral("My Docs"), 2, t.clock, false, QStringLiteral("/home/u/My Docs"));
    t.addRecord(QStringLiteral("hello"), 0, t.clock, false, QStringLiteral("hello, world\r\n"));
    // The repository file is saved into the settings folder, so the load finds existing items
    // beside the settings.
    SaveRepository(t.state);
}

void expectItemsUnchanged(TestState &t)
{
    ItemTable &table = t.table();
    ASSERT_EQ(table.storedCount(), 3);
    EXPECT_EQ(table.storedRecord(0).values[fTheContent].toString(), QStringLiteral("/home/u/My Docs/a, b.txt"));
    EXPECT_EQ(table.storedRecord(1).values[fTheContent].toString(), QStringLiteral("/home/u/My Docs"));
    EXPECT_EQ(table.storedRecord(2).values[fTheContent].toString(), QStringLiteral("hello, world\r\n"));
    // The file on disk is checked as well, so a reset may not rewrite the repository in another
    // form.
    const StoredPacket onDisk = ReadRepositoryFile(RepositoryFilePath(t.folders().settings));
    ASSERT_EQ(onDisk.records.size(), 3u);
    EXPECT_EQ(onDisk.records[0].values[fTheContent].toString(), QStringLiteral("/home/u/My Docs/a, b.txt"));
}
}

TEST(LoadSettingsAndItems, DamagedSettingsFileIsKeptAsideWithAMessage)
{
    // A fixed pattern of bytes from a multiply and mask, the same on every run.
    QByteArray garbage;
    for (int i = 0; i < 4000; ++i)
        garbage.append(char((i * 7919) & 0xFF));
    SettingsStore limits;
    Write(limits, Keys::LimitItems, 50);
    // The settings lines in plain, unscrambled form, which the loader must refuse.
    const QByteArray plainText = EncodeUtf16Lines(limits.toLines());
    // Each case gives the file's bytes and the name it must be set aside under, which says corrupt
    // or unreadable.
    const struct
    {
        const char *what;
        QByteArray bytes; // empty with unreadable set: a folder in the file's place
        bool unreadable;
        const char *asideAs;
    } cases[] = {
        {"empty file", QByteArray(), false, "HoardlySettings.corrupt-20261213-101500.stm"},
        {"garbled bytes", Scrambled(garbage), false, "HoardlySettings.corrupt-20261213-101500.stm"},
        {"not scrambled", plainText, false, "HoardlySettings.corrupt-20261213-101500.stm"},
        {"one byte", Scrambled(QByteArray("\xFF")), false, "HoardlySettings.corrupt-20261213-101500.stm"},
        {"unreadable", QByteArray(), true, "HoardlySettings.unreadable-20261213-101500.stm"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TestState t;
        saveItemsThatLookLikeCommaText(t);
        const QString settingsFile = SettingsFilePath(t.folders().settings);
        // A folder at the settings file's path cannot be read as a file.
        if (c.unreadable)
            QDir().mkpath(settingsFile);
        else
            t.writeFile(settingsFile, c.bytes);

        // A damaged file must not stop the load.
        EXPECT_NO_THROW(LoadSettingsAndItems(t.state, true));
        const QString aside = t.folders().settings + QLatin1String(c.asideAs);
        ASSERT_TRUE(QFileInfo::exists(aside));
        if (!c.unreadable) {
            // The file is moved aside byte for byte; the unreadable case has no bytes to compare.
            EXPECT_EQ(ReadWholeFile(aside), c.bytes);
        }
        // Exactly one message is shown, and it names where the file was put.
        ASSERT_EQ(t.prompts.messages.size(), 1);
        EXPECT_TRUE(t.prompts.messages[0].contains(aside)) << t.prompts.messages[0].toStdString();
        // The settings fall back to their defaults: LimitItems reads 0, not the 50 of the
        // unscrambled case.
        EXPECT_EQ(Read(t.settings(), Keys::LimitItems), 0);
        expectItemsUnchanged(t);
    }
}

TEST(LoadSettingsAndItems, SoundSettingsFilesAreNotSetAside)
{
    SettingsStore limits;
    Write(limits, Keys::LimitItems, 50);
    // Sound files: an empty settings list, one setting, comment and blank lines before the first
    // group, and 8-bit text with no byte-order mark.
    const struct
    {
        const char *what;
        QByteArray plain;
        int limit;
    } cases[] = {
        {"no settings at all", EncodeUtf16Lines({}), 0},
        {"one setting", EncodeUtf16Lines(limits.toLines()), 50},
        {"comments and blank lines first", EncodeUtf16Lines({QStringLiteral("; mine"), QString(), QStringLiteral("[General Settings]"), QStringLiteral("LimitItems=50")}), 50},
        {"8-bit text without a mark", QByteArray("[General Settings]\r\nLimitItems=50\r\n"), 50},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TestState t;
        t.writeFile(SettingsFilePath(t.folders().settings), Scrambled(c.plain));
        EXPECT_NO_THROW(LoadSettingsAndItems(t.state, true));
        EXPECT_TRUE(t.prompts.messages.isEmpty());
        EXPECT_EQ(Read(t.settings(), Keys::LimitItems), c.limit);
        // No file matching the set-aside pattern may appear in the settings folder.
        EXPECT_EQ(QDir(t.folders().settings).entryList({QStringLiteral("HoardlySettings.*-*")}), QStringList());
    }
}

TEST(LoadSettingsAndItems, MissingSettingsBesideARepositoryAreReportedOnce)
{
    TestState first;
    // Without a repository, a missing settings file is a first start and gives no message.
    EXPECT_NO_THROW(LoadSettingsAndItems(first.state, true));
    EXPECT_TRUE(first.prompts.messages.isEmpty()) << "a first start has nothing to report";

    TestState t;
    saveItemsThatLookLikeCommaText(t);
    // With a repository present, the missing file is reported by its path and the items stay.
    EXPECT_NO_THROW(LoadSettingsAndItems(t.state, true));
    ASSERT_EQ(t.prompts.messages.size(), 1);
    EXPECT_TRUE(t.prompts.messages[0].contains(SettingsFilePath(t.folders().settings))) << t.prompts.messages[0].toStdString();
    expectItemsUnchanged(t);

    t.prompts.messages.clear();
    // A second load gives no message, so the report is made only once.
    EXPECT_NO_THROW(LoadSettingsAndItems(t.state, true));
    EXPECT_TRUE(t.prompts.messages.isEmpty());
}
