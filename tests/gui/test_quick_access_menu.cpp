#include "FakeClipboard.h"
#include "FakeQuickAccessPlatform.h"
#include "TestState.h"
#include "UsedItems.h"

#include "core/settings/SettingsKeys.h"
#include "quickaccess/QuickAccessMenu.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

// The hot-key menu's widgets over scripted platform services: what it lists, when it rebuilds, and what
// choosing an entry does.
class QuickAccessMenuTest : public ::testing::Test
{
protected:
    TestState t;
    FakeClipboard clip;
    QuickAccessLog log;
    FakeKeySender keys{log};
    FakeForegroundWindow foreground{log};
    std::unique_ptr<QuickAccessMenu> menu;

    void SetUp() override
    {
        t.state.clipboard = &clip;
        QImage icon(16, 16, QImage::Format_ARGB32);
        icon.fill(Qt::blue);
        t.state.itemIcons = ItemIconList();
        for (int kind = 0; kind < 7; ++kind)
            t.state.itemIcons.append(icon);
        menu = std::make_unique<QuickAccessMenu>(t.state, &keys, &foreground);
    }
    void TearDown() override
    {
        menu->menu()->hide();
        menu.reset();
    }

    int add(const QString &caption, double lastUsed, qint64 timesUsed, bool favorite = false)
    {
        return AddUsedItem(t.table(), caption, lastUsed, timesUsed, favorite);
    }

    static QStringList texts(QMenu *submenu)
    {
        QStringList list;
        for (const QAction *a : submenu->actions())
            list << a->text();
        return list;
    }
    QAction *entry(QMenu *submenu, const QString &text)
    {
        for (QAction *a : submenu->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }
    // Chooses an entry as a click does, and lets the queued paste run.
    void choose(QAction *action)
    {
        ASSERT_NE(action, nullptr);
        action->trigger();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
};

TEST_F(QuickAccessMenuTest, FixedEntriesInOrderWithCancelLast)
{
    const QList<QAction *> actions = menu->menu()->actions();
    ASSERT_EQ(actions.size(), 5);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Last Used"));
    EXPECT_EQ(actions[1]->text(), QStringLiteral("Most Used"));
    EXPECT_EQ(actions[2]->text(), QStringLiteral("Favorites"));
    EXPECT_TRUE(actions[3]->isSeparator());
    EXPECT_EQ(actions[4], menu->cancelAction());
    EXPECT_EQ(actions[4]->text(), QStringLiteral("Cancel"));
}

TEST_F(QuickAccessMenuTest, OpeningRebuildsOnlyAfterAChange)
{
    add(QStringLiteral("old"), 46000.0, 1);
    t.state.UpdateHKMenu = true;
    menu->popupAtCursor();
    EXPECT_EQ(texts(menu->lastUsedMenu()), QStringList{QStringLiteral("old")});
    EXPECT_FALSE(t.state.UpdateHKMenu);
    menu->menu()->hide();

    add(QStringLiteral("new"), 46001.0, 1);
    menu->popupAtCursor();
    EXPECT_EQ(texts(menu->lastUsedMenu()), QStringList{QStringLiteral("old")}) << "no change announced yet";
    menu->menu()->hide();

    t.state.UpdateHKMenu = true;
    menu->popupAtCursor();
    EXPECT_EQ(texts(menu->lastUsedMenu()), (QStringList{QStringLiteral("new"), QStringLiteral("old")}));
}

TEST_F(QuickAccessMenuTest, EntriesShowCutCaptionsWithHintsIconsAndPlainAmpersands)
{
    const QString seventy = QStringLiteral("Tom & Jerry ") + QString(58, QLatin1Char('x'));
    const int id = add(seventy, 46000.0, 3, true);
    t.state.UpdateHKMenu = true;
    menu->rebuildIfNeeded();
    for (QMenu *submenu : {menu->lastUsedMenu(), menu->mostUsedMenu(), menu->favoritesMenu()}) {
        ASSERT_EQ(submenu->actions().size(), 1);
        const QAction *a = submenu->actions().front();
        EXPECT_EQ(a->text(), QStringLiteral("Tom && Jerry ") + QString(38, QLatin1Char('x')));
        EXPECT_EQ(a->toolTip(), seventy);
        EXPECT_EQ(a->data().toInt(), id);
        EXPECT_FALSE(a->icon().isNull());
        EXPECT_TRUE(submenu->toolTipsVisible());
    }
}

TEST_F(QuickAccessMenuTest, SettingsFalseHideTheirSubmenu)
{
    add(QStringLiteral("a"), 46000.0, 3, true);
    Write(t.settings(), Keys::MostUsed, false);
    t.state.UpdateHKMenu = true;
    menu->rebuildIfNeeded();
    EXPECT_TRUE(menu->lastUsedMenu()->menuAction()->isVisible());
    EXPECT_FALSE(menu->mostUsedMenu()->menuAction()->isVisible());
    EXPECT_TRUE(menu->favoritesMenu()->menuAction()->isVisible());

    Write(t.settings(), Keys::MostUsed, true);
    t.state.UpdateHKMenu = true;
    menu->rebuildIfNeeded();
    EXPECT_TRUE(menu->mostUsedMenu()->menuAction()->isVisible());
}

TEST_F(QuickAccessMenuTest, ChoosingAnEntryPastesIntoTheWindowThatWasInFront)
{
    add(QStringLiteral("first"), 46000.0, 1);
    add(QStringLiteral("second"), 46001.0, 1);
    t.state.UpdateHKMenu = true;
    foreground.window = 0x2200007; // the program in front when the hot key is pressed
    menu->popupAtCursor();
    foreground.window = 0x11; // whatever the popup did to the focus meanwhile
    choose(entry(menu->lastUsedMenu(), QStringLiteral("first")));
    ASSERT_TRUE(clip.written);
    EXPECT_EQ(clip.written->text().trimmed(), QStringLiteral("first"));
    EXPECT_EQ(log.events, (QStringList{QStringLiteral("restore %1").arg(0x2200007), QStringLiteral("paste")}));
}

TEST_F(QuickAccessMenuTest, CancelAndEntriesOfDeletedItemsDoNothing)
{
    const int id = add(QStringLiteral("soon gone"), 46000.0, 1);
    add(QStringLiteral("stays"), 46001.0, 1);
    t.state.UpdateHKMenu = true;
    menu->popupAtCursor();
    choose(menu->cancelAction());

    // Deleted after the menu was built, before its entry is chosen.
    ASSERT_TRUE(t.table().moveToId(id));
    t.table().remove();
    choose(entry(menu->lastUsedMenu(), QStringLiteral("soon gone")));
    EXPECT_EQ(clip.writes, 0);
    EXPECT_TRUE(log.events.isEmpty());
}
