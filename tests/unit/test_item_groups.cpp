#include "TestState.h"

#include "commands/ItemGroups.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsKeys.h"

#include <QFileInfo>

#include <gtest/gtest.h>

class ItemGroupsTest : public ::testing::Test
{
protected:
    TestState t;
    int saves = 0;
    void SetUp() override
    {
        for (const char *caption : {"a", "b", "c", "d"})
            t.addRecord(caption, 0, t.clock);
        t.table().setAfterPost([this] { ++saves; });
        t.table().setAfterDelete([this] { ++saves; });
    }
    QString group(int row) { return t.table().storedRecord(row).values[fGroup].toString(); }
    bool isProtected(int row) { return t.table().storedRecord(row).values[fProtected].toBool(); }
};

TEST_F(ItemGroupsTest, SetGroupChangesTheSelectionWithOneSave)
{
    EXPECT_EQ(SetGroupOfItems(t.state, {0, 2, 3}, "Work", true), 3);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(group(0), "Work");
    EXPECT_EQ(group(1), "");
    EXPECT_EQ(group(3), "Work");
    EXPECT_EQ(KnownGroups(t.state), QStringList{"Work"});
    // The known groups are in the settings file, so that a restart lists them.
    EXPECT_TRUE(QFileInfo::exists(SettingsFilePath(t.folders().settings)));

    // Group rows and unknown rows are passed over; rows already in the group are not posted again.
    saves = 0;
    EXPECT_EQ(SetGroupOfItems(t.state, {GroupRow, 0, 1, 77}, "Work", false), 1);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(group(1), "Work");

    // Clear Group.
    saves = 0;
    EXPECT_EQ(SetGroupOfItems(t.state, {0, 1}, QString(), false), 2);
    EXPECT_EQ(group(0), "");
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(KnownGroups(t.state), QStringList{"Work"}) << "a group stays known after its last item left it";
}

TEST_F(ItemGroupsTest, KnownGroupsAreMostRecentFirstAndSurviveHostileNames)
{
    const QString tooLong = QString(80, QLatin1Char('g'));
    for (const QString &name : {QStringLiteral("Work"), QStringLiteral("a, \"quoted\" name"), QStringLiteral("Home"),
                                QStringLiteral("Work"), QString(), tooLong})
        RememberGroup(t.state, name);
    const QStringList expected{tooLong.left(50), "Work", "Home", "a, \"quoted\" name"};
    EXPECT_EQ(KnownGroups(t.state), expected);

    // Read back from the settings file as the next start does.
    auto reloaded = std::make_unique<SettingsStore>();
    LoadSettings(*reloaded, t.folders().settings);
    t.state.settings = std::move(reloaded);
    EXPECT_EQ(KnownGroups(t.state), expected);

    // A name typed into a Group cell sets that record and joins the list.
    SetGroupFromCell(t.state, 2, "Typed");
    EXPECT_EQ(group(2), "Typed");
    EXPECT_EQ(KnownGroups(t.state).first(), "Typed");
}

TEST_F(ItemGroupsTest, ProtectAndTheCellToggles)
{
    EXPECT_EQ(SetItemsProtected(t.state, {0, 1, 2}, true), 3);
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(isProtected(0) && isProtected(1) && isProtected(2));
    EXPECT_FALSE(isProtected(3));
    saves = 0;
    EXPECT_EQ(SetItemsProtected(t.state, {1, GroupRow}, false), 1);
    EXPECT_FALSE(isProtected(1));

    saves = 0;
    t.state.UpdateHKMenu = false;
    ASSERT_TRUE(ToggleFavorite(t.state, 3));
    EXPECT_TRUE(t.table().storedRecord(3).values[fFavorite].toBool());
    EXPECT_TRUE(t.state.UpdateHKMenu);
    ASSERT_TRUE(ToggleFavorite(t.state, 3));
    EXPECT_FALSE(t.table().storedRecord(3).values[fFavorite].toBool());
    ASSERT_TRUE(ToggleProtected(t.state, 3));
    EXPECT_TRUE(isProtected(3));
    EXPECT_EQ(saves, 3);
    EXPECT_FALSE(ToggleFavorite(t.state, GroupRow));
    EXPECT_FALSE(ToggleProtected(t.state, 4));
}
