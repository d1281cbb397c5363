/*
 * Starts the whole application with a hot-key object that logs its calls and can refuse, a secret
 * store backed by a map, and startup-entry and sound objects from the test support, then opens the
 * settings dialog from the toolbar or tray menu and checks what follows OK or Cancel. withDialog
 * clicks the settings button and acts on the modal dialog from a zero-delay timer that runs inside
 * the dialog's own loop; a second timer closes any modal still open after five seconds so a
 * failing test ends. Other tests write settings files before start(), or prepare a second working
 * folder with one item and its own setting and switch to it through the Data Folders tab, then
 * check items, settings and lock files.
 */
#include "app/Application.h"
#include "app/MainWindow.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsKeys.h"
#include "items/ItemTableModel.h"
#include "platform/PlatformServices.h"
#include "quickaccess/SideBar.h"
#include "settings/DataFoldersTab.h"
#include "settings/SettingsDialog.h"
#include "core/repository/Repository.h"
#include "core/SharedState.h"

#include "support/FakeQuickAccessPlatform.h"
#include "support/FakeSecretStore.h"
#include "support/FakeSound.h"
#include "support/FakeStartupEntry.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QLockFile>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

#include <functional>

// What the main window and the application do after the settings dialog closed: formats, hot key,
// sidebar, the shell watcher's signal and the preview's text size, for OK and for Cancel.
class SettingsAfterCloseTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QuickAccessLog log;
    // Raw pointers to objects handed over to the Application; set in start() and valid only while
    // `app` lives.
    FakeGlobalHotKey *hotKey = nullptr;
    FakeSecretStore *secrets = nullptr;
    std::unique_ptr<Application> app;

    // The settings folder of the data folder under the temporary directory; tests write presets
    // here before start().
    QString settingsFolder() const { return dir.filePath("data/HoardlySettings/"); }
    void start()
    {
        PlatformServices services = CreatePlatformServices();
        // The raw pointer is taken before the unique_ptr moves into the services, so the test can
        // still read and steer the object.
        auto key = std::make_unique<FakeGlobalHotKey>(log);
        hotKey = key.get();
        services.hotKey = std::move(key);
        auto store = std::make_unique<FakeSecretStore>();
        secrets = store.get();
        services.secrets = std::move(store);
        services.startupEntry = std::make_unique<FakeStartupEntry>();
        services.sound = std::make_unique<FakeSound>();
        app = std::make_unique<Application>(dir.filePath("hoardly"), std::move(services));
        ASSERT_EQ(app->start(), Application::StartResult::Running);
    }
    // Opens the dialog with the toolbar button; `act` runs on it once it is up (and must close it).
    void withDialog(const std::function<void(SettingsDialog &)> &act)
    {
        bool acted = false;
        // Zero delay still fires only after the click's modal loop has begun, so activeModalWidget
        // is the settings dialog.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<SettingsDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            acted = true;
            act(*dialog);
        });
        // A message box left open (a failure) is closed so that the test ends.
        QTimer::singleShot(5000, [] {
            while (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        });
        // click() returns only after the dialog has closed, so `acted` is final when checked.
        app->mainWindow()->findChild<QToolButton *>("m_settingsButton")->click();
        EXPECT_TRUE(acted);
    }
    // Another working folder: a copy of a data folder with one item and a setting of its own.
    QString makeOtherWorkingFolder()
    {
        const QString other = dir.filePath("elsewhere/");
        // A separate SharedState writes a repository and a settings file under `other` without
        // touching the running application.
        SharedState copy;
        copy.folders = Folders::forProgramFolder(dir.filePath("unused"));
        // setWorking sets the settings folder under `other`, which is created before anything is
        // saved into it.
        copy.folders.setWorking(other);
        QDir().mkpath(copy.folders.settings);
        ItemRecord record;
        record.values[fCaption] = QStringLiteral("an item of the other folder");
        record.values[fTheContent] = QStringLiteral("an item of the other folder");
        record.values[fContentType] = 0;
        copy.items.appendItem(record);
        SaveRepository(copy);
        // ClippedTextSize 17 marks settings that came from this folder; the switch test expects 17
        // afterwards.
        Write(copy.store(), Keys::ClippedTextSize, 17);
        SaveSettings(copy.folders.settings, copy.store());
        return other;
    }
    // Adds `other` to the list of the "Data Folders" tab, makes it current and presses OK.
    void chooseWorkingFolder(const QString &other, const std::function<void()> &afterOk = {})
    {
        withDialog([&](SettingsDialog &d) {
            auto *tab = d.findChild<DataFoldersTab *>("m_dataFoldersTab");
            // chooseFolder returns `other` instead of asking, so addFolder puts it in row 1
            // beneath the data folder.
            tab->chooseFolder = [&] { return other; };
            tab->addFolder();
            d.findChild<QListWidget *>("m_foldersList")->setCurrentRow(1);
            tab->setFocusedAsCurrent();
            EXPECT_TRUE(d.changedWorkingFolder());
            // afterOk is queued before OK, so it runs inside the loop of any message box that OK
            // opens.
            if (afterOk)
                QTimer::singleShot(0, afterOk);
            press(d, "m_okButton");
        });
    }
    static void press(SettingsDialog &dialog, const char *button)
    {
        dialog.findChild<QPushButton *>(QLatin1String(button))->click();
    }
};

TEST_F(SettingsAfterCloseTest, OkAppliesFormatsHotKeySidebarAndTextSize)
{
    start();
    QDir().mkpath(dir.filePath("files"));
    QFile f(dir.filePath("files/a.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    // One stored file item gives the grid a row whose last-used column shows the date format.
    app->storeDroppedPaths({dir.filePath("files/a.txt")});
    ASSERT_EQ(app->shared().items.storedCount(), 1);
    QSignalSpy applied(app.get(), &Application::settingsApplied);

    withDialog([](SettingsDialog &d) {
        d.findChild<QComboBox *>("m_modifier1Combo")->setCurrentText("CTRL");
        d.findChild<QComboBox *>("m_modifier2Combo")->setCurrentText("ALT");
        d.findChild<QComboBox *>("m_keyCombo")->setCurrentText("V");
        qobject_cast<QComboBox *>(d.control("m_dateFormatCombo"))->setCurrentText("yyyy-mm-dd");
        qobject_cast<QSpinBox *>(d.control("m_clippedTextSizeSpin"))->setValue(14);
        // A click toggles the sidebar check from its default, turning the sidebar on.
        qobject_cast<QAbstractButton *>(d.control("m_showSidebarCheck"))->click();
        press(d, "m_okButton");
    });

    // The key is held with Ctrl+Alt+V, matching the three boxes.
    EXPECT_TRUE(hotKey->held);
    EXPECT_EQ(hotKey->key, int(Qt::Key_V));
    EXPECT_EQ(hotKey->modifiers, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_NE(app->sidebar(), nullptr);
    EXPECT_TRUE(app->sidebar()->isVisible());
    EXPECT_EQ(applied.count(), 1);
    auto *text = app->mainWindow()->findChild<QTextEdit *>("m_textViewer");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->font().pointSize(), 14);
    auto *grid = app->mainWindow()->findChild<QTreeView *>("m_grid");
    const QString shown = grid->model()->index(0, ItemTableModel::ColLastUsed).data().toString();
    // The chosen date format plus the time part shows as a four-digit year, month, day, then hours
    // and minutes.
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d$").match(shown).hasMatch()) << shown.toStdString();
    SettingsStore saved;
    LoadSettings(saved, settingsFolder());
    // The hot key is stored as text, the three parts joined with '+'.
    EXPECT_EQ(Read(saved, Keys::HotKey), "CTRL+ALT+V");
}

TEST_F(SettingsAfterCloseTest, AHotKeyHeldByAnotherProgramIsReported)
{
    start();
    // refuse makes registration fail, as if another program held the key.
    hotKey->refuse = true;
    QString message;
    withDialog([&](SettingsDialog &d) {
        d.findChild<QComboBox *>("m_modifier1Combo")->setCurrentText("CTRL");
        d.findChild<QComboBox *>("m_keyCombo")->setCurrentText("K");
        press(d, "m_okButton");
        // The report comes as a message box after the dialog closed.
        QTimer::singleShot(0, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                message = box->text();
                box->accept();
            }
        });
    });
    // The empty second modifier leaves an empty part between the plus signs, giving "CTRL++K".
    EXPECT_EQ(message, "The hot key CTRL++K is used by another program");
}

TEST_F(SettingsAfterCloseTest, CancelStillRebuildsTheSidebarAndRestartsTheShellWatcher)
{
    {
        QDir().mkpath(settingsFolder());
        SettingsStore preset;
        // Sidebar on from the start, so one exists before the dialog opens.
        Write(preset, Keys::ShowSidebar, true);
        SaveSettings(settingsFolder(), preset);
    }
    start();
    const SideBar *before = app->sidebar();
    ASSERT_NE(before, nullptr);
    QSignalSpy applied(app.get(), &Application::settingsApplied);
    // Events logged during start are cleared, so any hot-key call after Cancel would show.
    log.events.clear();
    withDialog([](SettingsDialog &d) {
        qobject_cast<QAbstractButton *>(d.control("m_showSidebarCheck"))->click();
        d.findChild<QComboBox *>("m_modifier1Combo")->setCurrentText("CTRL");
        d.findChild<QComboBox *>("m_keyCombo")->setCurrentText("K");
        press(d, "m_cancelButton");
    });
    EXPECT_TRUE(Read(app->shared().store(), Keys::ShowSidebar)) << "unchanged";
    // Cancel still rebuilds the sidebar from the stored key, which still says on.
    ASSERT_NE(app->sidebar(), nullptr) << "made anew from the unchanged key";
    // settingsApplied fires once after Cancel as well.
    EXPECT_EQ(applied.count(), 1);
    EXPECT_TRUE(log.events.isEmpty()) << "the hot key is left alone";
}

TEST_F(SettingsAfterCloseTest, TheTrayMenuOpensTheDialogToo)
{
    start();
    QAction *settings = nullptr;
    // The tray menu is a top-level QMenu named m_menu; its settings action is found by name.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *menu = qobject_cast<QMenu *>(w); menu && menu->objectName() == QLatin1String("m_menu"))
            settings = menu->findChild<QAction *>(QStringLiteral("m_settings"));
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->text(), "Settings");
    bool opened = false;
    QTimer::singleShot(0, [&] {
        if (auto *d = qobject_cast<SettingsDialog *>(QApplication::activeModalWidget())) {
            opened = true;
            // Rejecting closes the dialog so trigger() returns.
            d->reject();
        }
    });
    settings->trigger();
    EXPECT_TRUE(opened);
}

TEST_F(SettingsAfterCloseTest, APasswordLeftInTheSettingsFileMovesToTheSecretServiceAndLeavesTheFile)
{
    {
        QDir().mkpath(settingsFolder());
        SettingsStore preset;
        Write(preset, Keys::Pass, QStringLiteral("old secret"));
        Write(preset, Keys::Server, QStringLiteral("smtp.example"));
        SaveSettings(settingsFolder(), preset);
    }
    start();
    // The secret is keyed by the working folder, the section and the key name, joined with '|'.
    EXPECT_EQ(secrets->secrets.value(dir.filePath("data/") + "|Email|Pass"), "old secret");
    EXPECT_FALSE(app->shared().store().hasKey("Email", "Pass"));
    // Turning capture off serves here only to make the application save the settings file.
    app->setCaptureActive(false); // any save
    SettingsStore saved;
    LoadSettings(saved, settingsFolder());
    EXPECT_FALSE(saved.hasKey("Email", "Pass"));
    // Other entries of the Email section stay in the file.
    EXPECT_EQ(Read(saved, Keys::Server), "smtp.example");
}

TEST_F(SettingsAfterCloseTest, ChoosingAnotherWorkingFolderLoadsItsSettingsAndItems)
{
    const QString other = makeOtherWorkingFolder();
    start();
    chooseWorkingFolder(other);
    EXPECT_EQ(app->shared().folders.working, other);
    ASSERT_EQ(app->shared().items.storedCount(), 1);
    EXPECT_EQ(app->shared().items.storedRecord(0).values.text(fCaption), QStringLiteral("an item of the other folder"));
    // 17 comes from the other folder's own settings file.
    EXPECT_EQ(Read(app->shared().store(), Keys::ClippedTextSize), 17);
    // The choice lives in the data folder's own settings file, so the next start opens the same folder.
    SettingsStore dataSettings;
    LoadSettings(dataSettings, settingsFolder());
    EXPECT_EQ(Read(dataSettings, Keys::CurrentWorkingFolder), other);
    // The single-instance lock moved along: a second start on the new folder finds it taken, while the
    // data folder is free for another copy of the program.
    QLockFile newLock(other + QStringLiteral("HoardlySettings/Hoardly.lock"));
    // tryLock(0) fails at once while the application holds the new folder's lock, and succeeds on
    // the data folder's lock it has let go.
    EXPECT_FALSE(newLock.tryLock(0));
    QLockFile oldLock(settingsFolder() + QStringLiteral("Hoardly.lock"));
    EXPECT_TRUE(oldLock.tryLock(0));
}

TEST_F(SettingsAfterCloseTest, AWorkingFolderInUseByAnotherProgramIsNotSwitchedTo)
{
    const QString other = makeOtherWorkingFolder();
    // Another program (here: this test) holds the other folder, as a second copy of Hoardly or
    // "hoardlyctl import" would.
    QLockFile held(other + QStringLiteral("HoardlySettings/Hoardly.lock"));
    // The lock is taken before start(), so the switch finds the folder taken.
    ASSERT_TRUE(held.tryLock(0));
    start();
    QString message;
    // This answers the message box that OK leads to and keeps its text.
    chooseWorkingFolder(other, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            message = box->text();
            box->accept();
        }
    });
    EXPECT_TRUE(message.startsWith("Another process is using the data folder:\n" + other)) << message.toStdString();
    EXPECT_EQ(app->shared().folders.working, dir.filePath("data/"));
    // The application stays on the data folder, which started with no items.
    EXPECT_EQ(app->shared().items.storedCount(), 0);
    // The choice is undone, so the next start does not open the folder in use either.
    SettingsStore dataSettings;
    LoadSettings(dataSettings, settingsFolder());
    EXPECT_NE(Read(dataSettings, Keys::CurrentWorkingFolder), other);
    QLockFile ownLock(settingsFolder() + QStringLiteral("Hoardly.lock"));
    // The application still holds its own folder's lock.
    EXPECT_FALSE(ownLock.tryLock(0));
}
