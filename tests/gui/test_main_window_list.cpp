/*
 * Tests how the main window connects the item list to the filter box, the cards and layout
 * buttons, the item commands and the preview. Each test builds its own WindowFixture, which starts
 * an Application in a temporary folder and appends four text items, so stored rows 0 to 3 hold red
 * apple, banana, green apple and cherry. Only green apple is a favorite. Results are read through
 * the list's stored row and the window's previewed row. Both keep their numbers under filtering
 * and view switches, and the previewed row is -1 when nothing is previewed.
 */
#include "app/Application.h"
#include "app/MainWindow.h"
#include "capture/TextItems.h"
#include "commands/view/ItemCommandsController.h"
#include "commands/view/ItemMenu.h"
#include "core/SharedState.h"
#include "core/repository/Limits.h"
#include "core/settings/SettingsKeys.h"
#include "items/DataLayout.h"
#include "items/ItemListProxy.h"
#include "items/ItemListView.h"
#include "items/ItemTableModel.h"
#include "platform/PlatformServices.h"
#include "preview/view/PreviewTextViewer.h"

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
    // Declared before app so the folder exists when app's initializer calls filePath, and is
    // removed only after app is destroyed.
    QTemporaryDir dir;
    Application app{dir.filePath("hoardly"), CreatePlatformServices()};
    MainWindow *frm = nullptr;
    ItemListView *list = nullptr;

    WindowFixture()
    {
        // If start fails, frm and list stay null; every test asserts frm before using it.
        if (app.start() != Application::StartResult::Running)
            return;
        frm = app.mainWindow();
        list = frm->findChild<ItemListView *>("m_itemList");
        ItemTable &table = app.shared().items;
        for (const char *caption : {"red apple", "banana", "green apple", "cherry"}) {
            ItemRecord newItem;
            newItem.values[fCaption] = QString::fromUtf8(caption);
            newItem.values[fTheContent] = QString::fromUtf8(caption);
            newItem.values[fContentType] = 0;
            // Only a caption starting with 'g' is a favorite, so grouping by favorite makes two
            // groups: green apple alone and the other three.
            newItem.values[fFavorite] = caption[0] == 'g';
            table.appendItem(std::move(newItem));
        }
    }
    // Looks a child up by object name; Qt's findChild gives nullptr when there is none.
    template <typename W>
    W *child(const char *name) const { return frm->findChild<W *>(name); }
};

// Background work acts on items by ID: a capture (which asks the list to show its new item) and a limits
// pass (which deletes the oldest item) leave an item being edited in the preview, its text and the list's
// focus alone, and the edit saves afterwards.
TEST(MainWindowItemList, ACaptureOrALimitsPassDuringAnEditLeavesTheEditAndTheFocusAlone)
{
    WindowFixture f;
    ASSERT_NE(f.frm, nullptr);
    f.frm->show();
    SharedState &state = f.app.shared();
    // The ID is taken from stored row 1 because later checks go by ID: the limits pass deletes a
    // row, and the stored rows after it shift.
    const int banana = state.items.storedRecord(1).values[fID].toInt();
    f.list->focusRow(1);
    auto *editButton = f.child<QToolButton>("m_editOpenButton");
    auto *viewer = f.frm->findChild<PreviewTextViewer *>();
    ASSERT_NE(editButton, nullptr);
    ASSERT_NE(viewer, nullptr);
    editButton->click();
    ASSERT_FALSE(viewer->isReadOnly());
    // Appending at the end turns the text into "banana split".
    viewer->moveCursor(QTextCursor::End);
    viewer->insertPlainText(" split");
    const QString edited = viewer->toPlainText();

    const auto editAndFocusKept = [&](const char *step) {
        EXPECT_TRUE(editButton->isChecked()) << step;
        EXPECT_FALSE(viewer->isReadOnly()) << step;
        EXPECT_EQ(viewer->toPlainText(), edited) << step;
        EXPECT_EQ(f.list->currentItemId(), banana) << step;
    };
    ASSERT_TRUE(AppendItem(state, QStringLiteral("kiwi\r\n"), 0));
    TouchItem(state, true);
    // Lets the notifications queued by the capture reach the views before the checks.
    QCoreApplication::processEvents();
    EXPECT_EQ(state.items.storedCount(), 5);
    editAndFocusKept("after a capture");

    // Five items under a limit of 5: the pass leaves room for one more, so one item, the oldest,
    // goes and four remain.
    Write(state.store(), Keys::LimitItems, 5);
    EnforceLimits(state);
    QCoreApplication::processEvents();
    EXPECT_EQ(state.items.storedCount(), 4) << "the oldest item went";
    EXPECT_FALSE(state.items.contains(1));
    editAndFocusKept("after a limits pass");

    // Ends the edit and saves it to the item found by ID; the test expects the saved content to
    // end with CRLF.
    editButton->click();
    ASSERT_NE(state.items.record(banana), nullptr);
    EXPECT_EQ(state.items.record(banana)->values[fTheContent].toString(), QStringLiteral("banana split\r\n"));
}

TEST(MainWindowItemList, FilterBoxFiltersTheListAndThePreviewFollows)
{
    WindowFixture f;
    ASSERT_NE(f.frm, nullptr);
    ASSERT_NE(f.list, nullptr);
    f.frm->show();
    QLineEdit *edit = f.child<QLineEdit>("m_filterEdit");
    ASSERT_NE(edit, nullptr);
    // Filtering ignores case: "APPLE" keeps red apple (stored row 0) and green apple (stored row
    // 2).
    QTest::keyClicks(edit, "APPLE");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(f.list->proxy()->rowCount(), 2);
    EXPECT_EQ(f.list->currentStoredRow(), 0);
    EXPECT_EQ(f.frm->previewedRow(), 0) << "the first item left is previewed";

    // Down moves to "green apple" (stored row 2) and the preview follows it.
    f.list->grid()->setFocus();
    QTest::keyClick(f.list->grid(), Qt::Key_Down);
    EXPECT_EQ(f.list->currentStoredRow(), 2);
    EXPECT_EQ(f.frm->previewedRow(), 2);

    // Esc in the filter box empties it, and all four rows show again.
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(f.list->proxy()->rowCount(), 4);
}

TEST(MainWindowItemList, GroupRowsResetThePreview)
{
    WindowFixture f;
    ASSERT_NE(f.frm, nullptr);
    f.frm->show();
    // After grouping, the current row is a group header, which has no item, so the preview is
    // cleared.
    f.list->groupByColumn(ItemTableModel::ColFavorite);
    EXPECT_TRUE(f.list->currentIsGroupRow());
    EXPECT_EQ(f.frm->previewedRow(), -1);
}

TEST(MainWindowItemList, CardsAndSaveLayoutButtons)
{
    WindowFixture f;
    ASSERT_NE(f.frm, nullptr);
    f.frm->show();
    // Cherry is focused so the checks below can see the stored row survive both switches of the
    // view.
    f.list->focusRow(3);
    QToolButton *cards = f.child<QToolButton>("m_cardsButton");
    cards->click();
    EXPECT_TRUE(f.list->cardsShown());
    EXPECT_TRUE(f.child<QListView>("m_cards")->isVisible());
    EXPECT_EQ(f.list->currentStoredRow(), 3);
    cards->click();
    EXPECT_FALSE(f.list->cardsShown());
    EXPECT_EQ(f.list->currentStoredRow(), 3);

    // Grouping is part of the layout that the save button writes, so loading the file back shows
    // it.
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
    // The commands take their selection from whichever view is shown, the cards here and the grid
    // again at the end.
    EXPECT_EQ(commands->selectionView(), f.list->cards());
    f.list->focusRow(1);
    ASSERT_EQ(f.list->currentStoredRow(), 1);
    ASSERT_TRUE(commands->prepareMenu());
    // Only the focused card's item, stored row 1, is protected; row 3 is checked as untouched.
    commands->menu()->protectAction()->trigger();
    EXPECT_TRUE(f.app.shared().items.storedRecord(1).values[fProtected].toBool());
    EXPECT_FALSE(f.app.shared().items.storedRecord(3).values[fProtected].toBool());

    f.child<QToolButton>("m_cardsButton")->click();
    EXPECT_EQ(commands->selectionView(), f.list->grid());
}
}
