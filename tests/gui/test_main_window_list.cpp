#include "app/Application.h"
#include "app/MainWindow.h"
#include "commands/view/ItemCommandsController.h"
#include "commands/view/ItemMenu.h"
#include "core/SharedState.h"
#include "items/DataLayout.h"
#include "items/ItemListProxy.h"
#include "items/ItemListView.h"
#include "items/ItemTableModel.h"
#include "platform/PlatformServices.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {
// The main window's wiring of the item list: the filter box, the cards and layout buttons, the preview.
struct WindowFixture
{
    QTemporaryDir dir;
    Application app{dir.filePath("hoardly"), CreatePlatformServices()};
    MainWindow *frm = nullptr;
    ItemListView *list = nullptr;

    WindowFixture()
    {
        if (app.start() != Application::StartResult::Running)
            return;
        frm = app.mainWindow();
        list = frm->findChild<ItemListView *>("m_itemList");
        ItemTable &table = app.shared().items;
        for (const char *caption : {"red apple", "banana", "green apple", "cherry"}) {
            table.append();
            table.setValue(fCaption, QString::fromUtf8(caption));
            table.setValue(fTheContent, QString::fromUtf8(caption));
            table.setValue(fContentType, 0);
            table.setValue(fFavorite, caption[0] == 'g');
            table.post();
        }
    }
    template <typename W>
    W *child(const char *name) const { return frm->findChild<W *>(name); }
};

TEST(MainWindowItemList, FilterBoxFiltersTheListAndThePreviewFollows)
{
    WindowFixture f;
    ASSERT_NE(f.frm, nullptr);
    ASSERT_NE(f.list, nullptr);
    f.frm->show();
    QLineEdit *edit = f.child<QLineEdit>("m_filterEdit");
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, "APPLE");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(f.list->proxy()->rowCount(), 2);
    EXPECT_EQ(f.list->currentStoredRow(), 0);
    EXPECT_EQ(f.app.shared().fCurrentSelectedRow, 0) << "the first item left is previewed";

    // Down moves to "green apple" (stored row 2) and the preview follows it.
    f.list->grid()->setFocus();
    QTest::keyClick(f.list->grid(), Qt::Key_Down);
    EXPECT_EQ(f.list->currentStoredRow(), 2);
    EXPECT_EQ(f.app.shared().fCurrentSelectedRow, 2);

    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(f.list->proxy()->rowCount(), 4);
}

TEST(MainWindowItemList, GroupRowsResetThePreview)
{
    WindowFixture f;
    ASSERT_NE(f.frm, nullptr);
    f.frm->show();
    f.list->groupByColumn(ItemTableModel::ColFavorite);
    EXPECT_TRUE(f.list->currentIsGroupRow());
    EXPECT_EQ(f.app.shared().fCurrentSelectedRow, -1);
}

TEST(MainWindowItemList, CardsAndSaveLayoutButtons)
{
    WindowFixture f;
    ASSERT_NE(f.frm, nullptr);
    f.frm->show();
    f.list->focusRow(3);
    QToolButton *cards = f.child<QToolButton>("m_cardsButton");
    cards->click();
    EXPECT_TRUE(f.list->cardsShown());
    EXPECT_TRUE(f.child<QListView>("m_cards")->isVisible());
    EXPECT_EQ(f.list->currentStoredRow(), 3);
    cards->click();
    EXPECT_FALSE(f.list->cardsShown());
    EXPECT_EQ(f.list->currentStoredRow(), 3);

    f.list->groupByColumn(ItemTableModel::ColFavorite);
    f.child<QToolButton>("m_saveLayoutButton")->click();
    const QString path = DataLayoutPath(f.app.shared().folders.settings);
    const LoadedDataLayout saved = LoadDataLayout(path, QDateTime::currentDateTime());
    ASSERT_EQ(saved.outcome, LoadedDataLayout::Outcome::Loaded);
    EXPECT_EQ(saved.layout.grouping, QStringList({"Favorite"}));
    EXPECT_EQ(f.child<QLabel>("m_statusText")->text(), "Data layout was saved");
}

// The item commands follow the shown view: in the card view they act on the focused card.
TEST(MainWindowItemList, ItemCommandsActOnTheCardsWhileTheyShow)
{
    WindowFixture f;
    ASSERT_NE(f.frm, nullptr);
    f.frm->show();
    auto *commands = f.frm->findChild<ItemCommandsController *>();
    ASSERT_NE(commands, nullptr);
    f.child<QToolButton>("m_cardsButton")->click();
    ASSERT_TRUE(f.list->cardsShown());
    EXPECT_EQ(commands->selectionView(), f.list->cards());
    f.list->focusRow(1);
    ASSERT_EQ(f.list->currentStoredRow(), 1);
    ASSERT_TRUE(commands->prepareMenu());
    commands->menu()->protectAction()->trigger();
    EXPECT_TRUE(f.app.shared().items.storedRecord(1).values[fProtected].toBool());
    EXPECT_FALSE(f.app.shared().items.storedRecord(3).values[fProtected].toBool());

    f.child<QToolButton>("m_cardsButton")->click();
    EXPECT_EQ(commands->selectionView(), f.list->grid());
}
}
