#include "app/StartupSteps.h"
#include "core/Errors.h"
#include "core/SharedState.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/WorkingFolderSwitch.h"
#include "settings/LoadSettingsAndItems.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

void writeSetting(const QString &settingsFolder, const SettingKey<const char *> &key, const QString &value)
{
    QDir().mkpath(settingsFolder);
    SettingsStore store;
    LoadSettings(store, settingsFolder);
    Write(store, key, value);
    SaveSettings(settingsFolder, store);
}

void addItem(ItemTable &table, const QString &caption)
{
    table.append();
    table.setValue(fCaption, caption);
    table.post();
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

TEST(StartupFolders, RemovesTheUpdaterAfterItHadTimeToEnd)
{
    QTemporaryDir dir;
    const Folders folders = Folders::forProgramFolder(dir.path());
    CreateStartupFolders(folders);
    touch(folders.program + "hup");
    QElapsedTimer timer;
    timer.start();
    DeleteLeftovers(folders);
    EXPECT_GE(timer.elapsed(), 1400);
    EXPECT_FALSE(QFileInfo::exists(folders.program + "hup"));
}

TEST(StartupFolders, ReportsAFolderItCannotCreate)
{
    QTemporaryDir dir;
    touch(dir.filePath("data")); // a file where the data folder belongs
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

    EXPECT_EQ(WorkingFolderToSwitchTo(folders), QString()) << "no pointer yet";

    writeSetting(folders.settings, Keys::CurrentWorkingFolder, dir.filePath("missing/"));
    EXPECT_EQ(WorkingFolderToSwitchTo(folders), QString()) << "a folder that does not exist is not taken";

    writeSetting(folders.settings, Keys::CurrentWorkingFolder, bare);
    EXPECT_EQ(WorkingFolderToSwitchTo(folders), QString()) << "a folder without HoardlySettings is not taken";

    writeSetting(folders.settings, Keys::CurrentWorkingFolder, other);
    EXPECT_EQ(WorkingFolderToSwitchTo(folders), other);
    folders.setWorking(other);
    EXPECT_EQ(WorkingFolderToSwitchTo(folders), QString()) << "already there";

    // A pointer that went bad while another folder is in use leaves that folder in use.
    writeSetting(folders.data() + "HoardlySettings/", Keys::CurrentWorkingFolder, bare);
    EXPECT_EQ(WorkingFolderToSwitchTo(folders), QString());
}

TEST(LoadSettingsAndItems, SwitchesToTheWorkingFolderAndReadsItsSettings)
{
    QTemporaryDir dir;
    SharedState state;
    state.folders = Folders::forProgramFolder(dir.path());
    CreateStartupFolders(state.folders);
    const QString other = dir.filePath("other/");
    writeSetting(other + "HoardlySettings/", Keys::DateFormat, QStringLiteral("yyyy-mm-dd"));
    writeSetting(state.folders.settings, Keys::CurrentWorkingFolder, other);
    addItem(state.items, QStringLiteral("from before"));

    EXPECT_TRUE(LoadSettingsAndItems(state, false));
    EXPECT_EQ(state.folders.working, other);
    EXPECT_EQ(state.folders.settings, other + "HoardlySettings/");
    EXPECT_EQ(state.folders.temp, other + "HoardlySettings/Temp/");
    EXPECT_EQ(Read(state.store(), Keys::DateFormat), QStringLiteral("yyyy-mm-dd"));
    EXPECT_EQ(state.items.storedCount(), 0) << "a switch reloads the items";

    addItem(state.items, QStringLiteral("kept"));
    EXPECT_FALSE(LoadSettingsAndItems(state, false));
    EXPECT_EQ(state.items.storedCount(), 1) << "no switch, no reload asked";
}

TEST(LoadSettingsAndItems, ReloadsTheItemsEvenWhenTheSettingsCannotBeRead)
{
    QTemporaryDir dir;
    SharedState state;
    state.folders = Folders::forProgramFolder(dir.path());
    CreateStartupFolders(state.folders);
    QDir().mkpath(SettingsFilePath(state.folders.settings)); // unreadable: a folder in the file's place
    addItem(state.items, QStringLiteral("stale"));

    EXPECT_THROW(LoadSettingsAndItems(state, true), IoError);
    EXPECT_EQ(state.items.storedCount(), 0);
}
