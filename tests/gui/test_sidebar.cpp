/*
 * Tests the quick-access sidebar window: its docked size, position and window flags at the right
 * edge of the primary screen, its animated slide open and closed, how it fills its favorites,
 * last-used and most-used lists from the item table, and how a double-click copies an item back.
 * Each test gets a fresh TestState whose clipboard is replaced by a FakeClipboard before the
 * SideBar is built, so copies are counted and never reach the system clipboard.
 */
#include "FakeClipboard.h"
#include "TestState.h"
#include "UsedItems.h"

#include "quickaccess/SideBar.h"

#include <QApplication>
#include <QListWidget>
#include <QMimeData>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

class SideBarTest : public ::testing::Test
{
protected:
    TestState t;
    FakeClipboard clip;
    std::unique_ptr<SideBar> bar;

    void SetUp() override
    {
        t.state.clipboard = &clip;
        bar = std::make_unique<SideBar>(t.state);
    }

    // Returns the new item's id, which the double-click test uses to delete the row.
    int add(const QString &caption, double lastUsed, qint64 timesUsed, bool favorite)
    {
        return AddUsedItem(t.table(), caption, lastUsed, timesUsed, favorite);
    }
    static QStringList texts(const QListWidget *list)
    {
        QStringList result;
        for (int i = 0; i < list->count(); ++i)
            result << list->item(i)->text();
        return result;
    }
};

TEST_F(SideBarTest, DockedAtTheRightEdgeWithOnlyItsTabShowing)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(bar->size(), QSize(SideBar::Width, SideBar::Height));
    // Only ClosedShowing pixels stay on screen. With a 1920-pixel-wide screen, right() is 1919, so
    // x is 1920 - ClosedShowing.
    EXPECT_EQ(bar->x(), screen.right() + 1 - SideBar::ClosedShowing);
    // The bar is centred vertically. On a 1080-pixel-high screen, the top is 540 - Height / 2.
    EXPECT_EQ(bar->y(), qRound(screen.height() / 2.0) - SideBar::Height / 2);
    EXPECT_TRUE(bar->windowFlags() & Qt::Tool);
    EXPECT_TRUE(bar->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(bar->windowFlags() & Qt::WindowStaysOnTopHint);
    // The window's shape: the tab at the top-left, the body right of x = 30.
    const QRegion shape = bar->mask();
    EXPECT_TRUE(shape.contains(QPoint(5, 5)));
    EXPECT_FALSE(shape.contains(QPoint(5, 100))) << "below the tab lies outside the window";
    EXPECT_TRUE(shape.contains(QPoint(100, 300)));
}

TEST_F(SideBarTest, SlidesOpenAndClosedAgain)
{
    bar->show();
    bar->openCloseButton()->click();
    EXPECT_TRUE(bar->isOpen());
    // The slide is animated, so QTRY polls for up to 3000 ms until x reaches the target.
    QTRY_COMPARE_WITH_TIMEOUT(bar->x(), bar->openLeft(), 3000);
    bar->openCloseButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(bar->x(), bar->closedLeft(), 3000);
}

TEST_F(SideBarTest, ListsFavoritesLastAndMostUsedAndIgnoresTheHotKeysSettings)
{
    add(QStringLiteral("fav old"), 46000.0, 1, true);
    add(QStringLiteral("busy"), 46001.0, 9, false);
    add(QStringLiteral("fresh"), 46002.0, 2, false);
    // The Favorites setting is turned off to show that the sidebar fills its favorites list
    // anyway.
    t.settings().writeBool(QStringLiteral("General Settings"), QStringLiteral("Favorites"), false);
    bar->fillLists();
    EXPECT_EQ(texts(bar->favoritesList()), QStringList{QStringLiteral("fav old")});
    // Items are ordered by lastUsed, newest first (46002, 46001, 46000), and favourites are
    // included.
    EXPECT_EQ(texts(bar->lastUsedList()),
              (QStringList{QStringLiteral("fresh"), QStringLiteral("busy"), QStringLiteral("fav old")}));
    // "busy" has the highest use count (9), so it comes first.
    EXPECT_EQ(texts(bar->mostUsedList()).first(), QStringLiteral("busy"));
}

TEST_F(SideBarTest, DoubleClickCopiesBackAndADeletedItemDoesNothing)
{
    const int id = add(QStringLiteral("pick me"), 46000.0, 1, true);
    bar->fillLists();
    QListWidget *list = bar->favoritesList();
    ASSERT_EQ(list->count(), 1);
    emit list->itemDoubleClicked(list->item(0));
    ASSERT_TRUE(clip.written);
    EXPECT_EQ(clip.written->text().trimmed(), QStringLiteral("pick me"));

    const int writes = clip.writes;
    ASSERT_EQ(t.table().deleteItems({id}), 1);
    // item(0) still refers to the deleted row; double-clicking it must not write to the clipboard.
    emit list->itemDoubleClicked(list->item(0)); // the list was not refilled yet
    EXPECT_EQ(clip.writes, writes);
}
