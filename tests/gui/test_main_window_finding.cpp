// Finding an item with the keyboard in the main window: Ctrl+F or a letter in the list into the filter box,
// Down into the list, Enter copies the focused item back, Esc empties the filter and then hides the window,
// Tab from the filter to the list and on to the preview; the list's share of the window at start.
#include "MainWindowFixture.h"

#include "app/Application.h"
#include "app/MainWindow.h"
#include "core/DateTime.h"
#include "items/ItemFilterBox.h"
#include "items/ItemListProxy.h"
#include "items/ItemListView.h"
#include "platform/PlatformServices.h"
#include "preview/view/PreviewPane.h"
#include "preview/view/PreviewTextViewer.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

class MainWindowFindingTest : public MainWindowFixture
{
protected:
    QLineEdit *filter = nullptr;

    void SetUp() override
    {
        const QDateTime now = QDateTime::currentDateTime();
        std::vector<ItemRecord> items;
        int minutesAgo = 10;
        for (const char *text : {"Crème brûlée recipe", "Bus times", "Köln hotel"})
            items.push_back(textItem(QString::fromUtf8(text), QString::fromUtf8(text) + QStringLiteral("\n"),
                                     now.addSecs(-60 * minutesAgo--)));
        ASSERT_NO_FATAL_FAILURE(startWith(std::move(items)));
        filter = frm->findChild<QLineEdit *>("m_filterEdit");
        ASSERT_NE(filter, nullptr);
        frm->FocusFirstRecord();
    }
    QString focusedCaption() const
    {
        const int row = list->currentStoredRow();
        return row < 0 ? QString() : app->shared().items.storedRecord(row).values.text(fCaption);
    }
};

TEST_F(MainWindowFindingTest, FindTypeGoDownAndCopyBackWithoutTheMouse)
{
    EXPECT_EQ(focusedCaption(), "Köln hotel") << "the newest item is focused at start";
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(filter->hasFocus()) << "Ctrl+F";

    QTest::keyClicks(filter, "CREME");
    QTRY_COMPARE(list->proxy()->rowCount(), 1);
    EXPECT_EQ(focusedCaption(), "Crème brûlée recipe");
    EXPECT_EQ(app->mainWindow()->previewedRow(), list->currentStoredRow()) << "the preview follows";

    // Enter in the filter copies the focused item back.
    QTest::keyClick(filter, Qt::Key_Return);
    EXPECT_EQ(copied(), QString::fromUtf8("Crème brûlée recipe\n"));

    // Down goes into the list; Enter there copies too.
    filter->clear();
    QTRY_COMPARE(list->proxy()->rowCount(), 3);
    QTest::keyClick(filter, Qt::Key_Down);
    EXPECT_TRUE(grid->hasFocus());
    EXPECT_EQ(focusedCaption(), QString::fromUtf8("Crème brûlée recipe")) << "used just now: the newest";
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(focusedCaption(), "Bus times");
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(copied(), "Bus times\n");

    // A letter typed in the list starts a search in the filter box.
    QTest::keyClick(grid, Qt::Key_K);
    EXPECT_TRUE(filter->hasFocus());
    EXPECT_EQ(filter->text(), "k");
    QTest::keyClicks(filter, "oln");
    QTRY_COMPARE(list->proxy()->rowCount(), 1);
    EXPECT_EQ(focusedCaption(), "Köln hotel");
}

TEST_F(MainWindowFindingTest, EscEmptiesTheFilterThenHidesTheWindow)
{
    QTest::keyClicks(filter, "bus");
    QTRY_COMPARE(list->proxy()->rowCount(), 1);
    QTest::keyClick(filter, Qt::Key_Escape);
    EXPECT_TRUE(filter->text().isEmpty());
    EXPECT_EQ(list->proxy()->rowCount(), 3);
    EXPECT_TRUE(frm->isVisible() && !frm->isMinimized()) << "the first Esc only empties the filter";
    QTest::keyClick(filter, Qt::Key_Escape);
    EXPECT_TRUE(!frm->isVisible() || frm->isMinimized());

    // From the list the same: a filter first, then the window.
    frm->restoreFromTray();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frm));
    list->applyFilterText("times");
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_EQ(list->proxy()->rowCount(), 3);
    EXPECT_TRUE(frm->isVisible() && !frm->isMinimized());
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_TRUE(!frm->isVisible() || frm->isMinimized());
}

TEST_F(MainWindowFindingTest, NothingMatchingClearsThePreviewAndSaysSo)
{
    ASSERT_GE(app->mainWindow()->previewedRow(), 0);
    QTest::keyClicks(filter, "zzz");
    QTRY_COMPARE(list->proxy()->rowCount(), 0);
    EXPECT_TRUE(list->noMatchLabel()->isVisible());
    EXPECT_EQ(app->mainWindow()->previewedRow(), -1) << "no preview of an item that is not shown";
    QTest::keyClick(filter, Qt::Key_Return);
    EXPECT_EQ(clip->writes, 0) << "Enter with nothing shown copies nothing";
}

TEST_F(MainWindowFindingTest, TabGoesFromTheFilterToTheListToThePreview)
{
    filter->setFocus();
    QTest::keyClick(filter, Qt::Key_Tab);
    EXPECT_TRUE(grid->hasFocus());
    QTest::keyClick(grid, Qt::Key_Tab);
    auto *pane = frm->findChild<PreviewPane *>("m_previewPane");
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->isAncestorOf(QApplication::focusWidget())) << "the preview of the focused text";
}

TEST_F(MainWindowFindingTest, TheListTakesHalfTheWindowUntilTheSplitterIsMoved)
{
    auto *splitter = frm->findChild<QSplitter *>("m_splitter");
    ASSERT_NE(splitter, nullptr);
    const QList<int> sizes = splitter->sizes();
    EXPECT_GE(sizes[0], sizes[1] - 8) << sizes[0] << " / " << sizes[1];
}
