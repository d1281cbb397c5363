#include "FakeClipboard.h"

#include "app/Application.h"
#include "app/MainWindow.h"
#include "core/DateTime.h"
#include "core/settings/SettingsKeys.h"
#include "items/ItemListView.h"
#include "platform/PlatformServices.h"

#include <QApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

// The main window's ways to copy the focused item back: the toolbar button, Enter in the item list and a
// double-click (when the double-click option says so).
class CopyBackWiringTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    std::unique_ptr<Application> app;
    MainWindow *frm = nullptr;
    FakeClipboard *clip = nullptr; // the program's clipboard
    QTreeView *grid = nullptr;

    void SetUp() override
    {
        PlatformServices services = CreatePlatformServices();
        auto fake = std::make_unique<FakeClipboard>();
        clip = fake.get();
        services.clipboard = std::move(fake);
        app = std::make_unique<Application>(dir.filePath("hoardly"), std::move(services));
        ASSERT_EQ(app->start(), Application::StartResult::Running);
        frm = app->mainWindow();
        SharedState &state = app->shared();
        for (const char *text : {"first", "second", "third"}) {
            ItemTable &table = state.items;
            ItemRecord newItem;
            newItem.values[fCaption] = QString::fromLatin1(text);
            newItem.values[fTheContent] = QString::fromLatin1(text);
            newItem.values[fContentType] = 0;
            newItem.values[fLastUsed] = DayTime::fromDateTime(QDateTime::currentDateTime());
            newItem.values[fTimesUsed] = qint64(1);
            table.appendItem(std::move(newItem));
        }
        frm->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frm));
        grid = frm->findChild<QTreeView *>("m_grid");
        // Rows in stored order (the list shows the newest first as designed).
        frm->findChild<ItemListView *>("m_itemList")->sortByColumn(-1, Qt::AscendingOrder);
        grid->setFocus();
    }
    void TearDown() override { app.reset(); }
    void focusRow(int row) { grid->setCurrentIndex(grid->model()->index(row, 3)); }
    // The view reacts to a double-click on the item it saw pressed, as a real double-click presses it first.
    void doubleClick(const QPoint &pos)
    {
        QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, pos);
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, pos);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, pos);
    }
    QString copied() const { return clip->written ? clip->written->text() : QString(); }
};

TEST_F(CopyBackWiringTest, ButtonAndEnterCopyTheFocusedItem)
{
    focusRow(1);
    frm->findChild<QToolButton *>("m_copyButton")->click();
    EXPECT_EQ(copied(), "second");

    focusRow(2);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(copied(), "third");
    focusRow(0);
    QTest::keyClick(grid, Qt::Key_Enter);
    EXPECT_EQ(copied(), "first");
    EXPECT_EQ(clip->writes, 3);
}

TEST_F(CopyBackWiringTest, DoubleClickCopiesOnlyWithTheCopyOption)
{
    const QRect second = grid->visualRect(grid->model()->index(1, 3));
    doubleClick(second.center());
    EXPECT_EQ(copied(), "second");

    Write(app->shared().store(), Keys::DoubleClickOption, 1);
    const QRect third = grid->visualRect(grid->model()->index(2, 3));
    doubleClick(third.center());
    EXPECT_EQ(copied(), "second") << "\"Open/Edit content\" does not copy";
    EXPECT_EQ(clip->writes, 1);
}

TEST_F(CopyBackWiringTest, NothingFocusedCopiesNothing)
{
    grid->setCurrentIndex({});
    frm->findChild<QToolButton *>("m_copyButton")->click();
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(clip->writes, 0);
}
