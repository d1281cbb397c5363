/*
 * Drives the item commands controller over a real tree view, item table model and preview pane,
 * with prompts, command dialogs, desktop launcher and HTTP client replaced by scripted fakes. The
 * fixture's hooks stand in for the main window: storedRowOf maps a view row to a stored row, or -1
 * for rows listed in groupRows; showPreview writes the current row's content into the preview;
 * toggleReminder records ids. Tests add records, select rows, then trigger actions, buttons, keys
 * or clicks and check stored records, the save count and what the fakes recorded. Commands that
 * finish after the triggering event are awaited with waitFor.
 */
#include "FakeCommandDialogs.h"
#include "FakeDesktopLauncher.h"
#include "FakeHttpClient.h"
#include "TestState.h"

#include "commands/CommandShortcuts.h"
#include "commands/ItemGroups.h"
#include "commands/view/ItemCommandsController.h"
#include "commands/view/ItemMenu.h"
#include "core/repository/ItemKinds.h"
#include "core/settings/FacebookKeys.h"
#include "core/settings/SettingsKeys.h"
#include "core/text/RtfReader.h"
#include "items/ItemTableModel.h"
#include "preview/view/PreviewPane.h"
#include "preview/view/PreviewTextViewer.h"
#include "quickaccess/QuickAccessListsWatch.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {
// Lets events run until condition holds or a second has passed; the caller checks the result.
bool waitFor(const std::function<bool()> &condition)
{
    // At most 100 waits of 10 ms, each processing events. The condition is checked once more, so a
    // success on the last wait still counts.
    for (int i = 0; i < 100 && !condition(); ++i)
        QTest::qWait(10);
    return condition();
}

// The controller over a real grid and preview pane, with scripted prompts, dialogs and desktop.
class ItemCommandsTest : public ::testing::Test
{
protected:
    TestState t;
    FakeDesktopLauncher launcher;
    FakeCommandDialogs dialogs;
    QWidget window;
    ItemTableModel *model = nullptr;
    QTreeView *grid = nullptr;
    PreviewPane *pane = nullptr;
    ItemCommandsController *commands = nullptr;
    // Rows listed here make storedRowOf return -1. The controller is expected to treat such rows
    // as groups: no single-item command and nothing to delete.
    QList<int> groupRows; // view rows that stand for group rows
    // Counted by the table's after-post and after-delete hooks once hookSaves has run. The tests
    // expect one count per command, however many rows it changes.
    int saves = 0;
    int previews = 0;
    QList<int> reminderIds; // items whose reminder was toggled

    void SetUp() override
    {
        model = new ItemTableModel(t.state, &window);
        grid = new QTreeView(&window);
        grid->setModel(model);
        grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->setGeometry(0, 0, 800, 300);
        pane = new PreviewPane(t.state, &window);
        pane->setGeometry(0, 300, 800, 300);
        ItemCommandsController::Hooks hooks;
        // An invalid index or a listed group row maps to -1. Otherwise the view row is the stored
        // row, since no proxy or sorting sits between the grid and the model.
        hooks.storedRowOf = [this](const QModelIndex &i) { return !i.isValid() || groupRows.contains(i.row()) ? -1 : i.row(); };
        // Counts each call and shows the current row's stored content as plain text in the
        // preview. With no current row the preview is left as it was.
        hooks.showPreview = [this](bool) {
            ++previews;
            const int row = grid->currentIndex().row();
            if (row >= 0)
                pane->textViewer()->setPlainText(t.table().storedRecord(row).values[fTheContent].toString());
        };
        hooks.resetPreview = [] {};
        hooks.toggleReminder = [this](int id) { reminderIds << id; };
        // Makes row 0 current and the only selected row. The Delete test expects this state after
        // deleting.
        hooks.focusFirstRecord = [this] {
            grid->selectionModel()->setCurrentIndex(model->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        };
        // The column list names the cells whose clicks the controller handles: the tests expect
        // Protected and Favorite to toggle and Group to open an editor.
        commands = new ItemCommandsController(t.state, &launcher, grid, pane->textViewer(), &window, hooks,
                                              {ItemTableModel::ColProtected, ItemTableModel::ColFavorite, ItemTableModel::ColGroup});
        commands->setDialogs(&dialogs);
        window.resize(800, 600);
        window.show();
        // Waiting for exposure gives the views real geometry, which visualRect and the mouse
        // clicks in the tests need.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void hookSaves()
    {
        // Installed after each test adds its records, so only saves caused by the commands under
        // test are counted.
        t.table().setAfterPost([this] { ++saves; });
        t.table().setAfterDelete([this] { ++saves; });
    }
    void select(const QList<int> &rows)
    {
        // Clears the selection, then selects each listed row whole. The first row's caption cell
        // becomes current without changing the selection. An empty list leaves the current index
        // as it was.
        QItemSelectionModel *selection = grid->selectionModel();
        selection->clearSelection();
        for (const int row : rows)
            selection->select(model->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        if (!rows.isEmpty())
            selection->setCurrentIndex(model->index(rows.first(), ItemTableModel::ColCaption), QItemSelectionModel::Current);
    }
    const ItemRecord &record(int row) { return t.table().storedRecord(row); }
    QStringList entries(QMenu *menu)
    {
        QStringList out;
        // Separators appear as "-", so a menu's layout compares as one list.
        for (QAction *a : menu->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    }
};
}

TEST_F(ItemCommandsTest, MenuEntriesAreEnabledForTheSelection)
{
    t.addRecord("text", ContentKind::Text, t.clock);
    t.addRecord("a.txt", 7, t.clock);
    t.addRecord("Photos", ContentKind::Folder, t.clock);
    t.addRecord("kept", ContentKind::Text, t.clock, true);
    // Two files in the versions folder, each named with a number, a semicolon and a.txt. The test
    // expects them as the Versions entries for the a.txt item and for no other item.
    t.writeFile(t.folders().versions + "0;a.txt", "v0");
    t.writeFile(t.folders().versions + "1;a.txt", "v1");
    RememberGroup(t.state, "Home");
    RememberGroup(t.state, "Work");
    ItemMenu *menu = commands->menu();
    EXPECT_EQ(entries(menu), (QStringList{"Copy to Clipboard", "Open/Edit Content", "Save Item As...",
                                          "Set/Cancel A Reminder", "Share on Facebook", "Versions", "-", "Set Group Name", "Protect",
                                          "Unprotect", "-", "Delete Selected", "-", "Save Data Layout",
                                          "Default Layout"}));

    select({});
    // With nothing selected, prepareMenu returns false and there is no menu to show.
    EXPECT_FALSE(commands->prepareMenu()) << "no menu without a selection";

    struct Case
    {
        QList<int> rows;
        QList<int> groups;
        bool single, versions, group, protect, unprotect, remove;
    };
    // Each case names the selected rows, which of them are group rows, and the expected enabled
    // states: single-item entries, Versions, the group submenu, Protect, Unprotect and Delete. For
    // example, rows 0 and 3 mix an unprotected and a protected item, so both Protect and Unprotect
    // are enabled.
    const Case cases[] = {
        {{0}, {}, true, false, true, true, false, true},
        {{1}, {}, true, true, true, true, false, true},
        {{2}, {}, true, false, true, true, false, true},
        {{3}, {}, true, false, true, false, true, true},     // only a protected item: Unprotect alone
        {{0, 1}, {}, false, false, true, true, false, true}, // none protected: Protect alone
        {{0, 3}, {}, false, false, true, true, true, true},  // both kinds: both
        {{1, 2}, {2}, false, false, false, false, false, true}, // a group row among the selected
        {{2}, {2}, false, false, false, false, false, false},   // a group row alone: nothing to delete
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("rows %1").arg(c.rows.size()).toStdString() + (c.groups.isEmpty() ? "" : " with group"));
        // storedRowOf reads groupRows on every call, so setting it before select changes how the
        // controller sees these rows.
        groupRows = c.groups;
        select(c.rows);
        ASSERT_TRUE(commands->prepareMenu());
        EXPECT_EQ(menu->copyAction()->isEnabled(), c.single);
        EXPECT_EQ(menu->openAction()->isEnabled(), c.single);
        EXPECT_EQ(menu->saveAsAction()->isEnabled(), c.single);
        EXPECT_EQ(menu->reminderAction()->isEnabled(), c.single);
        EXPECT_EQ(menu->versionsMenu()->menuAction()->isEnabled(), c.versions);
        EXPECT_EQ(menu->groupMenu()->menuAction()->isEnabled(), c.group);
        EXPECT_EQ(menu->protectAction()->isEnabled(), c.protect);
        EXPECT_EQ(menu->unprotectAction()->isEnabled(), c.unprotect);
        EXPECT_EQ(menu->deleteAction()->isEnabled(), c.remove);
    }
    groupRows.clear();

    // The group submenu: New Group, Clear Group, a separator, then the known groups in list order, every
    // time it opens; the versions carry the item's own icon.
    t.state.itemIcons.resize(8);
    t.state.itemIcons[7] = QImage(24, 24, QImage::Format_ARGB32);
    t.state.itemIcons[7].fill(Qt::red);
    select({1});
    ASSERT_TRUE(commands->prepareMenu());
    // Known groups are listed newest first: Work was remembered after Home.
    EXPECT_EQ(entries(menu->groupMenu()), (QStringList{"New Group", "Clear Group", "-", "Work", "Home"}));
    EXPECT_EQ(entries(menu->versionsMenu()), (QStringList{"0;a.txt", "1;a.txt"}));
    EXPECT_FALSE(menu->versionsMenu()->actions().first()->icon().isNull());
    // A group remembered after the last prepareMenu appears on the next one, so the submenu is
    // rebuilt each time.
    RememberGroup(t.state, "Later");
    ASSERT_TRUE(commands->prepareMenu());
    EXPECT_EQ(entries(menu->groupMenu()), (QStringList{"New Group", "Clear Group", "-", "Later", "Work", "Home"}));

    // A version entry opens that file with the desktop's application.
    menu->versionsMenu()->actions()[1]->trigger();
    EXPECT_EQ(launcher.opened, QStringList{t.folders().versions + "1;a.txt"});
}

TEST_F(ItemCommandsTest, GroupEntriesAndProtectChangeTheSelection)
{
    for (const char *caption : {"a", "b", "c"})
        t.addRecord(caption, 0, t.clock);
    hookSaves();
    select({0, 2});
    // The fake dialog returns this text as if it had been typed and accepted, and records the
    // prompt it was shown.
    dialogs.textAnswer = "Projects";
    commands->menu()->newGroupAction()->trigger();
    EXPECT_EQ(dialogs.prompts, QStringList{"Group name:"});
    EXPECT_EQ(record(0).values[fGroup].toString(), "Projects");
    EXPECT_EQ(record(1).values[fGroup].toString(), "");
    EXPECT_EQ(record(2).values[fGroup].toString(), "Projects");
    // Rows 0 and 2 changed through one command, and one save is counted.
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(KnownGroups(t.state), QStringList{"Projects"});

    // The fake dialog now reports Cancel.
    dialogs.textAccepted = false;
    select({1});
    commands->menu()->newGroupAction()->trigger();
    EXPECT_EQ(record(1).values[fGroup].toString(), "") << "Cancel changes nothing";

    select({0, 1, 2});
    commands->menu()->protectAction()->trigger();
    EXPECT_TRUE(record(0).values[fProtected].toBool() && record(1).values[fProtected].toBool());
    commands->menu()->clearGroupAction()->trigger();
    EXPECT_EQ(record(2).values[fGroup].toString(), "");
    // Protect and Clear Group each add one save to the first, making three.
    EXPECT_EQ(saves, 3);
}

TEST_F(ItemCommandsTest, DeleteKeyDeletesAllButTheProtectedItem)
{
    t.addRecord("one", 0, t.clock);
    t.addRecord("two", 0, t.clock, true);
    t.addRecord("three", 0, t.clock);
    t.addRecord("four", 0, t.clock);
    hookSaves();
    QSignalSpy changed(commands, &ItemCommandsController::itemsChanged);
    // The quick-access watch is marked built, so stale() can show that the delete reached it.
    QuickAccessListsWatch lists(t.table());
    lists.markBuilt();
    select({0, 1, 2});
    grid->setFocus();
    // One Yes for the delete confirmation.
    t.prompts.answers = {IPrompts::Button::Yes};
    QTest::keyClick(grid, Qt::Key_Delete);
    // Of one, two and three, the protected two stays, so two and four remain in stored order.
    ASSERT_EQ(t.table().storedCount(), 2);
    EXPECT_EQ(record(0).values[fCaption].toString(), "two");
    EXPECT_EQ(record(1).values[fCaption].toString(), "four");
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(lists.stale());
    // The first row is focused and alone selected; the protected item is no longer selected.
    EXPECT_EQ(grid->currentIndex().row(), 0);
    EXPECT_EQ(grid->selectionModel()->selectedRows().size(), 1);

    // Only the protected item selected: nothing is asked, a message says why it stays; it is deselected.
    select({0});
    // Remembers how many questions were asked so far, to show that a protected-only selection asks
    // none.
    const qsizetype asked = t.prompts.questions.size();
    commands->deleteButton()->click();
    EXPECT_EQ(t.table().storedCount(), 2);
    EXPECT_EQ(t.prompts.questions.size(), asked);
    ASSERT_FALSE(t.prompts.messages.isEmpty());
    EXPECT_EQ(t.prompts.messages.last(),
              "Nothing was deleted: the selected item is protected. Unprotect it first to delete it");
    EXPECT_TRUE(grid->selectionModel()->selectedRows().isEmpty());
}

TEST_F(ItemCommandsTest, PlainTextIsEditedInThePreviewAndSavedOnTheSecondPress)
{
    // The stored text uses CRLF line ends. The editor is expected to show LF, and saving to write
    // CRLF again.
    t.addRecord("first line", 0, t.clock, false, "first line\r\nsecond\r\n");
    t.addRecord("other", 0, t.clock, false, "other\r\n");
    hookSaves();
    select({0});
    PreviewTextViewer *viewer = pane->textViewer();
    QToolButton *button = commands->editOpenButton();
    button->click();
    ASSERT_TRUE(button->isChecked());
    EXPECT_FALSE(viewer->isReadOnly());
    EXPECT_TRUE(commands->editing());
    EXPECT_EQ(t.prompts.statusTexts.last(), "Press the button again when done, to save the changes");
    EXPECT_EQ(viewer->toPlainText(), "first line\nsecond\n");

    viewer->selectAll();
    // Worked example: the typed text "  edited\tline  \nmore" is expected to be saved as
    // "edited\tline  \r\nmore\r\n". Leading blanks go, the inner tab and the first line's trailing
    // spaces stay, and a final line end is added.
    QTest::keyClicks(viewer, "  edited\tline  ");
    QTest::keyClick(viewer, Qt::Key_Return);
    QTest::keyClicks(viewer, "more");
    button->click();
    EXPECT_FALSE(button->isChecked());
    EXPECT_TRUE(viewer->isReadOnly());
    EXPECT_EQ(record(0).values[fTheContent].toString(), "edited\tline  \r\nmore\r\n");
    // Only the ends of the whole text are trimmed.
    EXPECT_EQ(record(0).values[fCaption].toString(), "edited\tline  ");
    EXPECT_EQ(saves, 1);

    // Only blanks: the stored item stays.
    button->click();
    viewer->selectAll();
    // Text of blanks only trims to nothing, so the second press below is expected to keep the
    // stored content.
    QTest::keyClicks(viewer, "   ");
    button->click();
    EXPECT_EQ(record(0).values[fTheContent].toString(), "edited\tline  \r\nmore\r\n");

    // A press on the list ends the edit without saving it.
    button->click();
    viewer->selectAll();
    QTest::keyClicks(viewer, "dropped");
    const QRect cell = grid->visualRect(model->index(1, ItemTableModel::ColCaption));
    // A click on another row ends the edit. The typed text is dropped and the save count stays at
    // 1.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_FALSE(button->isChecked());
    EXPECT_FALSE(commands->editing());
    EXPECT_TRUE(viewer->isReadOnly());
    EXPECT_EQ(record(0).values[fTheContent].toString(), "edited\tline  \r\nmore\r\n");
    EXPECT_EQ(saves, 1);
}

TEST_F(ItemCommandsTest, RichTextIsSavedThroughTheRtfWriterOnlyWhenChanged)
{
    // A minimal RTF document. Opening and closing the edit without changes must leave these exact
    // bytes and cause no save.
    const QString rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Hello \\b bold\\b0\\par}";
    t.addRecord("Hello bold", ContentKind::RichText, t.clock, false, rtf);
    hookSaves();
    select({0});
    QToolButton *button = commands->editOpenButton();
    button->click();
    button->click();
    EXPECT_EQ(record(0).values[fTheContent].toString(), rtf) << "an unchanged document keeps its bytes";
    EXPECT_EQ(saves, 0);

    button->click();
    // Appends text at the end of the document through a cursor, keeping the existing formatting.
    QTextCursor cursor(pane->textViewer()->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(" more");
    button->click();
    const QString saved = record(0).values[fTheContent].toString();
    EXPECT_TRUE(saved.startsWith("{\\rtf1"));
    QTextDocument reread;
    // The saved RTF is parsed back to show the text survived. The caption is expected to stay
    // unchanged, and the size field to equal the saved text's length divided by 1024.
    RtfReader().read(saved.toUtf8(), reread);
    EXPECT_TRUE(reread.toPlainText().contains("Hello bold more"));
    EXPECT_EQ(record(0).values[fCaption].toString(), "Hello bold");
    EXPECT_DOUBLE_EQ(record(0).values[fItemSize].toDouble(), saved.size() / 1024.0);
    EXPECT_EQ(saves, 1);
}

TEST_F(ItemCommandsTest, OtherItemsOpenOutsideAndReleaseTheButton)
{
    t.writeFile(t.folders().working + "paper.pdf", "%PDF");
    t.addRecord("paper.pdf", 7, t.clock);
    t.addRecord("https://example.com/", ContentKind::Url, t.clock);
    t.addRecord("<b>x</b>", ContentKind::Html, t.clock);
    // A default application for PDF in the fake launcher. The PDF file and the URL are expected to
    // be handed to the launcher, and the button is not left checked.
    launcher.defaults.insert("application/pdf", "viewer.desktop");
    select({0});
    commands->editOpenButton()->click();
    select({1});
    commands->editOpenButton()->click();
    EXPECT_EQ(launcher.opened, (QStringList{t.folders().working + "paper.pdf", "https://example.com/"}));
    EXPECT_FALSE(commands->editOpenButton()->isChecked());
    // HTML items have no Open/Edit.
    select({2});
    EXPECT_FALSE(commands->editOpenButton()->isEnabled());
}

TEST_F(ItemCommandsTest, CellClicksToggleFavoriteAndProtected)
{
    t.addRecord("a", 0, t.clock);
    hookSaves();
    QSignalSpy changed(commands, &ItemCommandsController::itemsChanged);
    QuickAccessListsWatch lists(t.table());
    lists.markBuilt();
    const auto clickCell = [&](int column) {
        // Scrolls the cell into view and clicks its centre, then waits past the double-click
        // interval so the next click is not read as the second half of a pair.
        grid->scrollTo(model->index(0, column));
        const QRect cell = grid->visualRect(model->index(0, column));
        ASSERT_TRUE(grid->viewport()->rect().contains(cell.center()));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::qWait(QApplication::doubleClickInterval() + 50); // clicks, not a double-click
    };
    clickCell(ItemTableModel::ColFavorite);
    EXPECT_TRUE(record(0).values[fFavorite].toBool());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(lists.stale());
    clickCell(ItemTableModel::ColProtected);
    // The Protected toggle is polled with waitFor rather than checked at once.
    EXPECT_TRUE(waitFor([&] { return record(0).values[fProtected].toBool(); }));
    clickCell(ItemTableModel::ColFavorite);
    EXPECT_FALSE(record(0).values[fFavorite].toBool());
    // Other cells change nothing.
    clickCell(ItemTableModel::ColCaption);
    // Favorite twice and Protected once make three saves; the caption click adds none.
    EXPECT_EQ(saves, 3);
}

TEST_F(ItemCommandsTest, TheGroupCellOffersTheKnownGroupsAndSetsTheRecord)
{
    t.addRecord("a", 0, t.clock);
    RememberGroup(t.state, "Home");
    RememberGroup(t.state, "Work");
    const QModelIndex cell = model->index(0, ItemTableModel::ColGroup);
    EXPECT_TRUE(model->flags(cell) & Qt::ItemIsEditable);
    EXPECT_FALSE(model->flags(model->index(0, ItemTableModel::ColCaption)) & Qt::ItemIsEditable);
    grid->setCurrentIndex(cell);
    // edit() opens the cell's editor, a combo box found by object name. It is expected to list the
    // known groups newest first and to limit typing to 50 characters.
    grid->edit(cell);
    auto *editor = grid->findChild<QComboBox *>("m_groupEditor");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->count(), 2);
    EXPECT_EQ(editor->itemText(0), "Work");
    EXPECT_EQ(editor->lineEdit()->maxLength(), 50);
    editor->setEditText("Typed group");
    // Return commits the typed text. It is expected to become both the record's group and the
    // newest known group.
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return record(0).values[fGroup].toString() == "Typed group"; }));
    EXPECT_EQ(KnownGroups(t.state), (QStringList{"Typed group", "Work", "Home"}));
}

TEST_F(ItemCommandsTest, WithTheOpenOptionADoubleClickEditsAndTheNextOneSaves)
{
    // With double-click option 1, the test expects a double-click to start an edit and the next
    // double-click to save it.
    Write(t.settings(), Keys::DoubleClickOption, 1);
    t.addRecord("text", 0, t.clock, false, "text\r\n");
    hookSaves();
    grid->scrollTo(model->index(0, ItemTableModel::ColCaption));
    const QPoint cell = grid->visualRect(model->index(0, ItemTableModel::ColCaption)).center();
    // A double-click: press and release, then the second press arrives as the double-click.
    const auto doubleClick = [&] {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
    };
    doubleClick();
    ASSERT_TRUE(commands->editing());
    EXPECT_TRUE(commands->editOpenButton()->isChecked());
    pane->textViewer()->selectAll();
    QTest::keyClicks(pane->textViewer(), "changed by hand");
    // Waiting past the interval keeps the next press from pairing with the previous double-click.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    doubleClick();
    EXPECT_FALSE(commands->editing());
    EXPECT_FALSE(commands->editOpenButton()->isChecked());
    EXPECT_EQ(record(0).values[fTheContent].toString(), "changed by hand\r\n");
    EXPECT_EQ(saves, 1);

    // A single press ends an edit without saving it.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    doubleClick();
    ASSERT_TRUE(commands->editing());
    pane->textViewer()->selectAll();
    QTest::keyClicks(pane->textViewer(), "dropped");
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
    EXPECT_FALSE(commands->editing());
    // Waits past two intervals so that nothing pending from the single click can still change the
    // record before the check.
    QTest::qWait(2 * QApplication::doubleClickInterval() + 50);
    EXPECT_EQ(record(0).values[fTheContent].toString(), "changed by hand\r\n");
}

// "Share on Facebook": one text, URL or e-mail item, or a stored picture, and only when the service is
// configured and secure connections can be made; otherwise its hint says what is missing.
TEST_F(ItemCommandsTest, ShareOnFacebookNeedsTheServiceAndAShareableItem)
{
    t.addRecord("text", ContentKind::Text, t.clock);
    t.addRecord("https://example.org/", ContentKind::Url, t.clock);
    // cat.PNG has an upper-case extension and is expected to count as a picture; notes.txt is
    // expected not to.
    t.addRecord("cat.PNG", 7, t.clock);
    t.addRecord("notes.txt", 7, t.clock);
    t.addRecord("Photos", ContentKind::Folder, t.clock);
    t.addRecord("<b>page</b>", ContentKind::Html, t.clock);
    QAction *share = commands->menu()->facebookAction();

    // No HTTP client: no secure connections.
    select({0});
    ASSERT_TRUE(commands->prepareMenu());
    EXPECT_FALSE(share->isEnabled());
    EXPECT_EQ(share->toolTip(), "Secure connections are not available");

    FakeHttpClient http;
    commands->setHttpClient(&http);
    ASSERT_TRUE(commands->prepareMenu());
    EXPECT_FALSE(share->isEnabled()) << "nothing configured";
    // Every missing setting is named in the tool tip, in a fixed order.
    EXPECT_EQ(share->toolTip(), "Sharing on Facebook needs these settings: Facebook/WebHost, Facebook/GraphHost, "
                                "Facebook/AppId, Facebook/AppSecret");
    Write(t.settings(), Keys::FacebookWebHost, "www.example.test");
    Write(t.settings(), Keys::FacebookGraphHost, "https://graph.example.test/"); // not a bare host
    Write(t.settings(), Keys::FacebookAppId, "123");
    ASSERT_TRUE(commands->prepareMenu());
    // A graph host given with a scheme and a path is reported as missing, like the absent secret.
    // The host with a port set next is accepted.
    EXPECT_EQ(share->toolTip(), "Sharing on Facebook needs these settings: Facebook/GraphHost, Facebook/AppSecret");
    Write(t.settings(), Keys::FacebookGraphHost, "graph.example.test:8443");
    Write(t.settings(), Keys::FacebookAppSecret, "s3cret");

    // Each case pairs a selection with the expected enabled state: text, URL and picture enabled;
    // the other file, the folder, HTML and a two-row selection not. Once the service is usable,
    // the tool tip is the entry's plain name.
    const std::pair<QList<int>, bool> cases[] = {
        {{0}, true}, {{1}, true}, {{2}, true}, {{3}, false}, {{4}, false}, {{5}, false}, {{0, 1}, false},
    };
    for (const auto &[rows, enabled] : cases) {
        SCOPED_TRACE(rows.size() == 1 ? record(rows.first()).values[fCaption].toString().toStdString() : "two rows");
        select(rows);
        ASSERT_TRUE(commands->prepareMenu());
        EXPECT_EQ(share->isEnabled(), enabled);
        EXPECT_EQ(share->toolTip(), "Share on Facebook");
    }
    // Emptying the fake client's TLS list is expected to disable the entry again.
    http.tls.clear();
    select({0});
    ASSERT_TRUE(commands->prepareMenu());
    EXPECT_FALSE(share->isEnabled()) << "no TLS library";
}

// Every command of the menu shows the keys of the one table the toolbar and the list use; the menu binds
// none of them for the window, so that the window's own binding of a key stays the only one.
TEST_F(ItemCommandsTest, MenuShowsEachCommandsKeysFromTheOneTable)
{
    ItemMenu *menu = commands->menu();
    // The entries that must show the shared table's keys. Qt::WidgetShortcut limits each key to
    // the focused menu, so it never fires for the window.
    const std::pair<QAction *, ItemCommand> commandsShown[] = {
        {menu->copyAction(), ItemCommand::CopyToClipboard},  {menu->openAction(), ItemCommand::OpenEditContent},
        {menu->saveAsAction(), ItemCommand::SaveAs},         {menu->reminderAction(), ItemCommand::SetReminder},
        {menu->deleteAction(), ItemCommand::DeleteSelected},
    };
    for (const auto &[action, command] : commandsShown) {
        SCOPED_TRACE(action->text().toStdString());
        ASSERT_FALSE(CommandShortcuts(command).isEmpty());
        EXPECT_EQ(action->shortcuts(), CommandShortcuts(command));
        EXPECT_TRUE(action->isShortcutVisibleInContextMenu());
        EXPECT_EQ(action->shortcutContext(), Qt::WidgetShortcut);
    }
    EXPECT_EQ(menu->copyAction()->shortcut().toString(), "Ctrl+C");
    EXPECT_EQ(menu->openAction()->shortcut().toString(), "F2");
    EXPECT_EQ(menu->saveAsAction()->shortcut().toString(), "Ctrl+S");
    EXPECT_EQ(menu->deleteAction()->shortcut().toString(), "Del");
    // The menu's entries with the same key as the list's own binding are no second binding of it.
    for (QAction *action : menu->actions())
        EXPECT_TRUE(action->shortcut().isEmpty() || action->shortcutContext() == Qt::WidgetShortcut) << action->text().toStdString();
}

// "Set/Cancel A Reminder" and its key run the same toggle as a click on the Reminder cell, for the focused
// item, once the menu or the key press is done.
TEST_F(ItemCommandsTest, ReminderEntryAndKeyToggleTheFocusedItemsReminder)
{
    t.addRecord("a", 0, t.clock);
    t.addRecord("b", 0, t.clock);
    select({1});
    ASSERT_TRUE(commands->prepareMenu());
    // The toggle is expected to run after trigger() returns, so nothing is recorded yet.
    commands->menu()->reminderAction()->trigger();
    EXPECT_TRUE(reminderIds.isEmpty()) << "not while the menu's click is handled";
    EXPECT_TRUE(waitFor([&] { return !reminderIds.isEmpty(); }));
    EXPECT_EQ(reminderIds, QList<int>{2});

    reminderIds.clear();
    select({0});
    window.activateWindow();
    grid->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Ctrl+R is sent to the grid with the window active. Like the menu entry, it is expected to
    // toggle the focused item's reminder after a later event.
    QTest::keyClick(grid, Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(waitFor([&] { return !reminderIds.isEmpty(); }));
    EXPECT_EQ(reminderIds, QList<int>{1});
}

TEST_F(ItemCommandsTest, ARightClickOpensTheMenuOnlyOverASelection)
{
    t.addRecord("a", 0, t.clock);
    select({});
    // The signal is emitted directly instead of clicking, so only the controller's handling is
    // tested. With no selection, no menu appears.
    emit grid->customContextMenuRequested(QPoint(20, 20));
    EXPECT_FALSE(commands->menu()->isVisible());
    select({0});
    emit grid->customContextMenuRequested(QPoint(20, 20));
    // The menu appears only once events have run, hence the wait. It is closed so it does not stay
    // open into teardown.
    EXPECT_TRUE(waitFor([&] { return commands->menu()->isVisible(); }));
    commands->menu()->close();
}
