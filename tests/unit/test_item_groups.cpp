#include "TestState.h"

#include "commands/ItemGroups.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsKeys.h"
#include "quickaccess/QuickAccessListsWatch.h"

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
    // Items a, b, c, d have IDs 1..4.
    QString group(int id) { return t.table().record(id)->values[fGroup].toString(); }
    bool isProtected(int id) { return t.table().record(id)->values[fProtected].toBool(); }
};

TEST_F(ItemGroupsTest, SetGroupChangesTheSelectionWithOneSave)
{
    EXPECT_EQ(SetGroupOfItems(t.state, {1, 3, 4}, "Work", true), 3);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(group(1), "Work");
    EXPECT_EQ(group(2), "");
    EXPECT_EQ(group(4), "Work");
    EXPECT_EQ(KnownGroups(t.state), QStringList{"Work"});
    // The known groups are in the settings file, so that a restart lists them.
    EXPECT_TRUE(QFileInfo::exists(SettingsFilePath(t.folders().settings)));

    // Group rows and unknown IDs are passed over; items already in the group are not changed again.
    saves = 0;
    EXPECT_EQ(SetGroupOfItems(t.state, {GroupRow, 1, 2, 77}, "Work", false), 1);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(group(2), "Work");

    // Clear Group.
    saves = 0;
    EXPECT_EQ(SetGroupOfItems(t.state, {1, 2}, QString(), false), 2);
    EXPECT_EQ(group(1), "");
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
    SetGroupFromCell(t.state, 3, "Typed");
    EXPECT_EQ(group(3), "Typed");
    EXPECT_EQ(KnownGroups(t.state).first(), "Typed");
}

TEST_F(ItemGroupsTest, ProtectAndTheCellToggles)
{
    EXPECT_EQ(SetItemsProtected(t.state, {1, 2, 3}, true), 3);
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(isProtected(1) && isProtected(2) && isProtected(3));
    EXPECT_FALSE(isProtected(4));
    saves = 0;
    EXPECT_EQ(SetItemsProtected(t.state, {2, GroupRow}, false), 1);
    EXPECT_FALSE(isProtected(2));

    saves = 0;
    QuickAccessListsWatch lists(t.table());
    lists.markBuilt();
    ASSERT_TRUE(ToggleFavorite(t.state, 4));
    EXPECT_TRUE(t.table().record(4)->values[fFavorite].toBool());
    EXPECT_TRUE(lists.stale());
    ASSERT_TRUE(ToggleFavorite(t.state, 4));
    EXPECT_FALSE(t.table().record(4)->values[fFavorite].toBool());
    ASSERT_TRUE(ToggleProtected(t.state, 4));
    EXPECT_TRUE(isProtected(4));
    EXPECT_EQ(saves, 3);
    EXPECT_FALSE(ToggleFavorite(t.state, GroupRow));
    EXPECT_FALSE(ToggleProtected(t.state, 5));
}
