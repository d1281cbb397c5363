#include "MainWindowFixture.h"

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
class CopyBackWiringTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        const QDateTime now = QDateTime::currentDateTime();
        std::vector<ItemRecord> items;
        for (const char *text : {"first", "second", "third"})
            items.push_back(textItem(QString::fromLatin1(text), QString::fromLatin1(text), now, 1));
        ASSERT_NO_FATAL_FAILURE(startWith(std::move(items)));
        // Rows in stored order (the list shows the newest first as designed).
        list->sortByColumn(-1, Qt::AscendingOrder);
        grid->setFocus();
    }
    void focusRow(int row) { grid->setCurrentIndex(grid->model()->index(row, 3)); }
    // The view reacts to a double-click on the item it saw pressed, as a real double-click presses it first.
    void doubleClick(const QPoint &pos)
    {
        QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, pos);
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, pos);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, pos);
    }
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
