/*
 * Drives the settings dialog's data-folders tab and its data check through real widgets found by
 * object name. It works against a TestState whose folders exist on disk and whose prompts answer
 * from a scripted list. Each test first writes settings or files, then calls open() to build the
 * dialog, so the tab reads what was prepared. The fixture's second TestState supplies another
 * usable working folder. Folder pickers are replaced by lambdas and questions by preset answers,
 * so no native dialog opens. Results are checked in the list entries, the line edits, the stored
 * settings and the files left on disk.
 */
#include "core/repository/ItemKinds.h"
#include "core/repository/Repository.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsKeys.h"
#include "settings/DataFoldersTab.h"
#include "settings/SettingsDialog.h"

#include "support/FakeSecretStore.h"
#include "support/TestState.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

// The "Data Folders" tab and the data check on "Integrity", as the user drives them.
class DataFoldersTabTest : public ::testing::Test
{
protected:
    TestState t;
    TestState other; // another program folder: its working folder is another usable folder
    FakeSecretStore secrets;
    std::unique_ptr<SettingsDialog> dialog;

    // The secret store is attached before any dialog exists, because open() builds the dialog from
    // t.state as it stands at that moment.
    void SetUp() override { t.state.secrets.setService(&secrets); }
    SettingsDialog &open()
    {
        // Each call replaces the earlier dialog and destroys it through the unique_ptr, so widgets
        // found with child() before the call must be looked up again.
        dialog = std::make_unique<SettingsDialog>(t.state, SettingsDialogServices{});
        return *dialog;
    }
    template <typename W>
    W *child(const char *name) const
    {
        // Looks the widget up by object name anywhere under the dialog. A missing name records a
        // non-fatal failure that names it and returns null.
        W *w = dialog->findChild<W *>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QListWidget *list() const { return child<QListWidget>("m_foldersList"); }
    DataFoldersTab *tab() const { return child<DataFoldersTab>("m_dataFoldersTab"); }
    QStringList entries() const
    {
        // Collects the list's visible texts in row order, the form the tests compare against.
        QStringList out;
        for (int i = 0; i < list()->count(); ++i)
            out << list()->item(i)->text();
        return out;
    }
    void showDataFoldersPage()
    {
        // The page is shown and the window waited for until exposed, so item rectangles are laid
        // out for the mouse clicks that follow. An ASSERT in a void helper only ends the helper.
        dialog->showTab(SettingsTab::DataFolders);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }
    void rightClick(int row)
    {
        // Clicks the right button at the centre of the row's rectangle, in viewport coordinates.
        // The test expects this to narrow a larger selection to that row alone.
        QTest::mouseClick(list()->viewport(), Qt::RightButton, {}, list()->visualItemRect(list()->item(row)).center());
    }
};

TEST_F(DataFoldersTabTest, TheListKeepsTheDataFolderFirstAndOnce)
{
    // The stored list names a folder that does not exist, then a real one. The test expects the
    // missing folder dropped, the data folder put first and current, and the full path shown as
    // the tool tip.
    Write(t.settings(), Keys::WorkingFolders, QStringLiteral("\"/old place/data/\",") + other.folders().working);
    open();
    EXPECT_EQ(entries(), (QStringList{t.folders().data(), other.folders().working}));
    EXPECT_EQ(list()->currentRow(), 0);
    EXPECT_EQ(list()->item(1)->toolTip(), other.folders().working);

    const QString added = other.folders().program + QStringLiteral("more");
    QDir().mkpath(added);
    // Three picker answers: the listed working folder in upper case, a new folder, and an empty
    // string as a cancelled choice. Only the new folder is expected to be added, with a trailing
    // slash.
    QStringList chosen{other.folders().working.toUpper(), added, QString()};
    // takeFirst consumes one answer per click, so the loop below clicks exactly three times.
    tab()->chooseFolder = [&] { return chosen.takeFirst(); };
    for (int i = 0; i < 3; ++i)
        child<QPushButton>("m_addFolderButton")->click();
    EXPECT_EQ(entries(), (QStringList{t.folders().data(), other.folders().working, added + QLatin1Char('/')}));

    // With every row selected, Delete is expected to leave only the data folder.
    list()->selectAll();
    child<QPushButton>("m_deleteFolderButton")->click();
    EXPECT_EQ(entries(), QStringList{t.folders().data()});
}

TEST_F(DataFoldersTabTest, ARightClickSelectsTheEntryAndTheMenuSetsTheBoxes)
{
    const QString gone = other.folders().program + QStringLiteral("gone/");
    QDir().mkpath(gone);
    // Three entries: the data folder, the other working folder, and a folder that is removed from
    // disk later in this test.
    Write(t.settings(), Keys::WorkingFolders, t.folders().data() + QLatin1Char(',') + other.folders().working + QLatin1Char(',') + gone);
    open();
    showDataFoldersPage();
    auto *current = child<QLineEdit>("m_currentFolderEdit");
    EXPECT_EQ(current->text(), t.folders().data());
    EXPECT_TRUE(current->isReadOnly());

    // Everything is selected first so the right-click can be shown to narrow the selection.
    list()->selectAll();
    rightClick(1);
    ASSERT_EQ(list()->selectedItems().size(), 1);
    EXPECT_EQ(list()->currentRow(), 1);
    child<QAction>("m_setImportFromAction")->trigger();
    EXPECT_EQ(child<QLineEdit>("m_importFromEdit")->text(), other.folders().working);
    // Choosing the import source does not count as a change of working folder.
    EXPECT_FALSE(dialog->changedWorkingFolder());

    // A folder removed meanwhile cannot become current.
    QDir(gone).removeRecursively();
    rightClick(2);
    // The folder no longer exists, so the current-folder edit is expected to keep showing the data
    // folder.
    child<QAction>("m_setCurrentAction")->trigger();
    EXPECT_EQ(current->text(), t.folders().data());
    EXPECT_FALSE(dialog->changedWorkingFolder());

    // A double-click does what "Set As Current Working Folder" does.
    const QPoint second = list()->visualItemRect(list()->item(1)).center();
    // The plain click makes the row current before the double-click, as a real double-click
    // presses it first.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, second);
    QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, second);
    EXPECT_EQ(current->text(), other.folders().working);
    EXPECT_EQ(current->toolTip(), other.folders().working);
    EXPECT_TRUE(dialog->changedWorkingFolder());

    // "OK" records the choice in the data folder's own settings file.
    child<QPushButton>("m_okButton")->click();
    // Reads the settings file back from disk into a fresh store, so the check covers what OK wrote
    // and not the in-memory settings.
    SettingsStore saved;
    LoadSettings(saved, t.folders().settings);
    EXPECT_EQ(Read(saved, Keys::CurrentWorkingFolder), other.folders().working);
}

TEST_F(DataFoldersTabTest, ImportDataAndCheckDataRunFromTheirButtons)
{
    ItemRecord record;
    record.values[fCaption] = QStringLiteral("from the other folder");
    record.values[fTheContent] = QStringLiteral("from the other folder");
    record.values[fContentType] = ContentKind::Text;
    // The item is saved in the other folder's repository, so importing from that working folder
    // finds exactly one item.
    other.state.items.appendItem(record);
    SaveRepository(other.state);
    // A file in the working folder that no item refers to. The data check is expected to move it
    // away and count it as the one problem.
    t.writeFile(t.folders().working + QStringLiteral("stray.txt"), "stray");
    open();
    tab()->findChild<QLineEdit *>(QStringLiteral("m_importFromEdit"))->setText(other.folders().working);
    // One Yes for the import's question. The expected message then reports 1 of 1 imported.
    t.prompts.answers = {IPrompts::Button::Yes};
    child<QPushButton>("m_importDataButton")->click();
    EXPECT_EQ(t.storedCaptions(), QStringList{QStringLiteral("from the other folder")});
    ASSERT_EQ(t.prompts.messages.size(), 1);
    EXPECT_TRUE(t.prompts.messages[0].startsWith(QStringLiteral("1 of 1 items were imported"))) << t.prompts.messages[0].toStdString();

    QDir().mkpath(t.folders().program + QStringLiteral("xdg"));
    // XDG_DATA_HOME now points into the test's program folder before the check runs. The variable
    // stays set for the rest of the process.
    qputenv("XDG_DATA_HOME", QFile::encodeName(t.folders().program + QStringLiteral("xdg")));
    child<QPushButton>("m_checkDataButton")->click();
    const QString log = child<QPlainTextEdit>("m_checkLog")->toPlainText();
    EXPECT_TRUE(log.contains(QStringLiteral("Checking from the other folder: OK"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("stray.txt: Moved to"))) << log.toStdString();
    EXPECT_EQ(child<QLabel>("m_problemsLabel")->text(), QStringLiteral("1 Problems were found and fixed"));
    EXPECT_FALSE(QFileInfo::exists(t.folders().working + QStringLiteral("stray.txt")));
}

TEST_F(DataFoldersTabTest, ChangingZipItemsAtOkConvertsTheCopies)
{
    t.writeFile(t.folders().working + QStringLiteral("a.txt"), "alpha");
    ItemRecord record;
    record.values[fCaption] = QStringLiteral("a.txt");
    record.values[fTheContent] = QStringLiteral("a.txt");
    record.values[fContentType] = ContentKind::File;
    t.state.items.appendItem(record);
    open();
    // control() finds the check box by name across the dialog's pages. Turning it on and pressing
    // OK with a Yes answer is expected to replace a.txt by a.txt-File.zip.
    static_cast<QCheckBox *>(dialog->control(QStringLiteral("m_zipCheck")))->setChecked(true);
    t.prompts.answers = {IPrompts::Button::Yes};
    child<QPushButton>("m_okButton")->click();
    EXPECT_EQ(t.prompts.questions.value(0), QStringLiteral("This process may take awhile, continue?"));
    EXPECT_TRUE(QFileInfo(t.folders().working + QStringLiteral("a.txt-File.zip")).isFile());
    EXPECT_FALSE(QFileInfo::exists(t.folders().working + QStringLiteral("a.txt")));
}

TEST_F(DataFoldersTabTest, DecliningTheConversionKeepsTheOptionEverywhere)
{
    t.writeFile(t.folders().working + QStringLiteral("a.txt"), "alpha");
    open();
    auto *zip = static_cast<QCheckBox *>(dialog->control(QStringLiteral("m_zipCheck")));
    zip->setChecked(true);
    // Answering No is expected to undo the option in three places: the check box, the in-memory
    // settings and the settings file on disk. The file is left unzipped.
    t.prompts.answers = {IPrompts::Button::No};
    child<QPushButton>("m_okButton")->click();
    EXPECT_FALSE(zip->isChecked());
    EXPECT_FALSE(Read(t.settings(), Keys::ZipFolder));
    SettingsStore saved;
    LoadSettings(saved, t.folders().settings);
    EXPECT_FALSE(Read(saved, Keys::ZipFolder));
    EXPECT_TRUE(QFileInfo(t.folders().working + QStringLiteral("a.txt")).isFile());
}
