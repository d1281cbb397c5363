/*
 * Tests the whole application through its main window, each test starting an Application over a
 * fresh temporary program folder. The fixture presets settings by saving a store to the settings
 * folder before start, and reads them back from disk afterwards, so every check on saved state
 * goes through the file the program writes. Widgets are found by object name, modal questions are
 * answered from timers started before the call that blocks, and signals such as shutDown are
 * watched with QSignalSpy. The tests cover start-up housekeeping, the window's layout, settings
 * round trips, closing, the single-instance lock, translation and the prompts interface.
 */
#include "app/Application.h"
#include "app/MainWindow.h"
#include "app/OwnIcons.h"
#include "core/Version.h"
#include "core/repository/Repository.h"
#include "platform/PlatformServices.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QMap>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include <csignal>

namespace {
// Each test runs the window over its own, fresh program folder.
class MainWindowTest : public ::testing::Test
{
protected:
    // Root of the program folder: exe() names files beside the executable path given to
    // Application, and the settings folder lies beneath it.
    QTemporaryDir dir;

    QString exe(const QString &name = QStringLiteral("hoardly")) const { return dir.filePath(name); }
    QString settingsFolder() const { return dir.filePath("data/HoardlySettings/"); }

    // Writes raw section, key and value strings instead of typed keys, so a test fixes exactly
    // what the file holds; for example General Settings, ConfirmExit, 1 turns the exit question
    // on.
    void preset(const QList<std::tuple<const char *, const char *, const char *>> &entries)
    {
        QDir().mkpath(settingsFolder());
        SettingsStore store;
        for (const auto &[section, key, value] : entries)
            store.writeString(QLatin1String(section), QLatin1String(key), QLatin1String(value));
        SaveSettings(settingsFolder(), store);
    }

    // Loads a fresh copy from disk on each call, so it shows only what was saved, not what the
    // running window holds in memory.
    SettingsStore saved() const
    {
        SettingsStore store;
        LoadSettings(store, settingsFolder());
        return store;
    }

    // Creates missing parent folders and writes one byte, which gives a non-empty file at any
    // depth, such as Temp/sub/deeper.txt.
    void touch(const QString &path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }

    // A question box that nobody should see is answered with its escape button after a while, so that a
    // wrong question fails the test instead of hanging it.
    static void dismissModalsLater(int ms)
    {
        // Runs once; if no modal is up by then, nothing happens, so a test in which no question
        // appears is left alone.
        QTimer::singleShot(ms, [] {
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        });
    }
};
}

TEST_F(MainWindowTest, FirstStartCreatesTheFoldersAndTheDesignedWindow)
{
    Application app(exe(), CreatePlatformServices());
    ASSERT_EQ(app.start(), Application::StartResult::Running);
    MainWindow &frm = *app.mainWindow();

    // Each folder must exist after the first start, although the temporary folder held nothing
    // before it.
    for (const char *folder : {"data", "data/HoardlySettings", "data/HoardlySettings/Temp",
                               "data/HoardlySettings/Versions", "data/HoardlySettings/unziptoclip"})
        EXPECT_TRUE(QFileInfo(dir.filePath(folder)).isDir()) << folder;
    // The lock file exists while this instance runs; the closing test checks that it is removed.
    EXPECT_TRUE(QFile::exists(settingsFolder() + "Hoardly.lock"));

    EXPECT_EQ(frm.windowTitle(), "Hoardly " HOARDLY_VERSION);
    EXPECT_EQ(QStringLiteral(HOARDLY_VERSION).count(QLatin1Char('.')), 2) << "major.minor.patch from the project";
    EXPECT_EQ(frm.size(), QSize(1000, 700));
    for (const char *name : {"m_toolbar", "m_activeCheck", "m_workArea", "m_listPanel", "m_lastCopiedBox", "m_lastCopiedList", "m_grid",
                             "m_noItemsLabel", "m_splitter", "m_previewPanel", "m_statusBar", "m_statusText"})
        EXPECT_NE(frm.findChild<QObject *>(name), nullptr) << name;
    EXPECT_EQ(frm.findChild<QGroupBox *>("m_lastCopiedBox")->title(), "Last copied:");

    // No button without a feature behind it, in the toolbar's order and each with its hint; then the filter
    // box's two buttons and the "Active" switch.
    QList<QAbstractButton *> buttons;
    QLayout *band = frm.findChild<QWidget *>("m_toolbar")->layout();
    for (int i = 0; i < band->count(); ++i)
        if (auto *button = qobject_cast<QAbstractButton *>(band->itemAt(i)->widget()))
            buttons << button;
    // The Part's order: Settings | Delete, Copy | Open/Edit, Add Text, Add Image, Save As | Calendar, Cards,
    // Save Layout.
    // Each hint names the button's shortcut.
    const QList<std::pair<const char *, const char *>> expected{{"m_settingsButton", "Settings (Ctrl+,)"},
                                                                {"m_deleteButton", "Delete Selected (Del)"},
                                                                {"m_copyButton", "Copy To Clipboard (Ctrl+C)"},
                                                                {"m_editOpenButton", "Open/Edit Content (F2)"},
                                                                {"m_addTextItemButton", "Add Text Item (Ctrl+N)"},
                                                                {"m_addImageButton", "Add Image Item (Screen capture) (Ctrl+Shift+N)"},
                                                                {"m_saveAsButton", "Save Item As... (Ctrl+S)"},
                                                                {"m_calendarButton", "Show/Hide calendar (Ctrl+K)"},
                                                                {"m_cardsButton", "Cards Layout (Ctrl+L)"},
                                                                {"m_saveLayoutButton", "Save Data Layout (Ctrl+Shift+S)"}};
    // One more than the expected list, because the Active check box sits in the same band as a
    // button and comes last.
    ASSERT_EQ(buttons.size(), expected.size() + 1);
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(buttons[i]->objectName(), expected[i].first);
        EXPECT_EQ(buttons[i]->toolTip(), expected[i].second);
    }
    // Indices 3, 4, 7 and 8 of the expected list are Open/Edit, Add Text, Calendar and Cards, the
    // buttons that toggle.
    for (int toggle : {3, 4, 7, 8})
        EXPECT_TRUE(buttons[toggle]->isCheckable()) << expected[toggle].first;
    EXPECT_EQ(frm.findChild<QAbstractButton *>("m_filterApplyButton")->toolTip(), "Filter");
    EXPECT_EQ(frm.findChild<QAbstractButton *>("m_filterClearButton")->toolTip(), "Clear Filter");
    // Counting every descendant catches buttons nested below the band's own layout; besides the
    // band's buttons only the two filter buttons may be found.
    EXPECT_EQ(frm.findChild<QWidget *>("m_toolbar")->findChildren<QAbstractButton *>().size(), buttons.size() + 2);
    EXPECT_EQ(buttons.last()->objectName(), "m_activeCheck");
    EXPECT_EQ(buttons.last()->text(), "Active");
    EXPECT_TRUE(buttons.last()->isChecked());

    EXPECT_TRUE(frm.findChild<QLabel *>("m_noItemsLabel")->isVisibleTo(&frm));
    // The version check has not run before the window is shown; it runs on first activation, which
    // the wait below covers.
    EXPECT_FALSE(app.shared().VersionChecked);

    frm.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return app.shared().VersionChecked; }, 2000)) << "first activation";
    frm.resize(900, 600);
    QCoreApplication::processEvents();
    // The status text takes the window width less 125 pixels, so at 900 wide it must be 775.
    EXPECT_EQ(frm.findChild<QLabel *>("m_statusText")->width(), 900 - 125);
}

TEST_F(MainWindowTest, AppliesTheSavedSettings)
{
    preset({{"General Settings", "HoardlyActive", "0"},
            {"General Settings", "Main Splitter", "150"},
            {"Application Position", "Left", "20"},
            {"Application Position", "Top", "30"},
            {"Application Position", "Width", "700"},
            {"Application Position", "Height", "500"}});
    Application app(exe(), CreatePlatformServices());
    ASSERT_EQ(app.start(), Application::StartResult::Running);
    MainWindow &frm = *app.mainWindow();
    // Position, size and the Active state are applied before show; the splitter width is checked
    // only after show and one event round.
    EXPECT_FALSE(frm.findChild<QCheckBox *>("m_activeCheck")->isChecked());
    EXPECT_EQ(frm.pos(), QPoint(20, 30));
    EXPECT_EQ(frm.size(), QSize(700, 500));
    frm.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(frm.findChild<QSplitter *>("m_splitter")->sizes().value(0), 150);

    // Clicking "Active" stores the new state at once; the tray icon shows it.
    const auto trayImage = [&] { return frm.trayIcon().pixmap(QSize(24, 24)).toImage(); };
    const QImage paused = trayImage();
    // Starting with HoardlyActive at 0 must show the own tray-paused icon, compared at the same 24
    // pixel size.
    EXPECT_EQ(paused, OwnIcons::icon(QStringLiteral("tray-paused")).pixmap(QSize(24, 24)).toImage()) << "started paused";
    frm.findChild<QCheckBox *>("m_activeCheck")->click();
    // Each click is saved immediately, as a fresh load from disk shows while the window is still
    // open.
    EXPECT_TRUE(Read(saved(), Keys::HoardlyActive));
    EXPECT_NE(trayImage(), paused);
    frm.findChild<QCheckBox *>("m_activeCheck")->click();
    EXPECT_FALSE(Read(saved(), Keys::HoardlyActive));
    EXPECT_EQ(trayImage(), paused);
}

TEST_F(MainWindowTest, StartRemovesLeftoversAndEmptiesTheTempFolder)
{
    const QString settings = settingsFolder();
    // Leftovers in the settings folder, files at two depths in Temp and a newversion file beside
    // the executable; keep.me must survive as a control.
    for (const QString &f : {settings + "playable.html", settings + "hItem.html", settings + "Images.stm",
                             settings + "Temp/old.txt", settings + "Temp/sub/deeper.txt", exe("newversion")})
        touch(f);
    touch(settings + "keep.me");
    Application app(exe(), CreatePlatformServices());
    ASSERT_EQ(app.start(), Application::StartResult::Running);
    for (const char *gone : {"playable.html", "hItem.html", "Images.stm"})
        EXPECT_FALSE(QFile::exists(settings + gone)) << gone;
    EXPECT_FALSE(QFile::exists(exe("newversion")));
    EXPECT_TRUE(QFile::exists(settings + "keep.me"));
    EXPECT_TRUE(QFileInfo(settings + "Temp").isDir());
    // Temp is emptied, including its subfolder and hidden entries, but the folder itself stays.
    EXPECT_TRUE(QDir(settings + "Temp").isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

TEST_F(MainWindowTest, ClosingStoresThePositionAndReleasesTheLock)
{
    Application app(exe(), CreatePlatformServices());
    ASSERT_EQ(app.start(), Application::StartResult::Running);
    MainWindow &frm = *app.mainWindow();
    frm.show();
    frm.resize(820, 560);
    frm.move(11, 22);
    // One event round lets the resize and the move reach the window before close stores them.
    QCoreApplication::processEvents();
    QSignalSpy shutDown(&app, &Application::shutDown);

    EXPECT_TRUE(frm.close());
    // shutDown has fired by the time close returns, so the count is checked without waiting.
    EXPECT_EQ(shutDown.count(), 1);
    const SettingsStore store = saved();
    EXPECT_EQ(Read(store, Keys::Left), 11);
    EXPECT_EQ(Read(store, Keys::Top), 22);
    EXPECT_EQ(Read(store, Keys::Width), 820);
    EXPECT_EQ(Read(store, Keys::Height), 560);
    // Maximized must be written even when false, so its presence is checked apart from its value.
    EXPECT_TRUE(store.hasKey("Application Position", "Maximized"));
    EXPECT_FALSE(Read(store, Keys::Maximized));
    EXPECT_FALSE(QFile::exists(settingsFolder() + "Hoardly.lock"));
}

TEST_F(MainWindowTest, ExitAsksWhenConfirmExitIsOn)
{
    preset({{"General Settings", "ConfirmExit", "1"}});
    Application app(exe(), CreatePlatformServices());
    ASSERT_EQ(app.start(), Application::StartResult::Running);
    MainWindow &frm = *app.mainWindow();
    frm.show();
    QSignalSpy shutDown(&app, &Application::shutDown);

    QString asked;
    // The question blocks inside close, so the answer is scheduled beforehand; clicking No keeps
    // the program running.
    QTimer::singleShot(200, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            asked = box->windowTitle() + "|" + box->text();
            box->button(QMessageBox::No)->click();
        }
    });
    // close returns false when the question is refused: no shutdown, and the window stays visible.
    EXPECT_FALSE(frm.close());
    EXPECT_EQ(asked, "Hoardly|Are you sure you want to exit?");
    EXPECT_EQ(shutDown.count(), 0);
    EXPECT_TRUE(frm.isVisible());
}

TEST_F(MainWindowTest, SessionEndClosesWithoutTheQuestion)
{
    preset({{"General Settings", "ConfirmExit", "1"}});
    Application app(exe(), CreatePlatformServices());
    ASSERT_EQ(app.start(), Application::StartResult::Running);
    MainWindow &frm = *app.mainWindow();
    frm.show();
    QSignalSpy shutDown(&app, &Application::shutDown);
    dismissModalsLater(3000);

    // A termination signal is handled like the session ending: the program shuts down without
    // asking, marks fCloseForUpdate and still saves the window position.
    std::raise(SIGTERM);
    EXPECT_TRUE(shutDown.wait(5000));
    EXPECT_TRUE(app.shared().fCloseForUpdate);
    EXPECT_TRUE(saved().hasKey("Application Position", "Width"));
}

TEST_F(MainWindowTest, SecondStartBringsTheFirstToTheFrontAndWritesNothing)
{
    // A preset language makes the settings file exist before the first start, so its bytes and
    // modification time can be compared later.
    preset({{"General Settings", "Language", "English"}});
    Application app(exe(), CreatePlatformServices());
    ASSERT_EQ(app.start(), Application::StartResult::Running);
    MainWindow &first = *app.mainWindow();
    ASSERT_FALSE(first.isVisible());
    QFile file(settingsFolder() + "HoardlySettings.stm");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    const QDateTime modified = QFileInfo(file).lastModified();
    file.close();
    // hItem.html is a leftover that a start removes; made after the first start, only the second
    // start could delete it.
    touch(settingsFolder() + "hItem.html");

    {
        // The second instance lives in its own scope, so it is destroyed before the checks below
        // run.
        Application second(exe(), CreatePlatformServices());
        EXPECT_EQ(second.start(), Application::StartResult::AlreadyRunning);
    }
    // The first window was never shown; only the second start's request can make it visible.
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.isVisible(); }, 5000));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_EQ(QFileInfo(file).lastModified(), modified);
    EXPECT_TRUE(QFile::exists(settingsFolder() + "hItem.html")) << "the second start deleted nothing";
    EXPECT_TRUE(QFile::exists(settingsFolder() + "Hoardly.lock"));
}

TEST_F(MainWindowTest, WithoutATrayMinimisingNeverHidesTheWindow)
{
    // This test needs an environment without a system tray and fails at once where one exists.
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    preset({{"General Settings", "StartMinimize", "1"}});
    Application app(exe(), CreatePlatformServices());
    ASSERT_EQ(app.start(), Application::StartResult::Running);
    MainWindow &frm = *app.mainWindow();
    frm.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return app.shared().VersionChecked; }, 2000));
    QTest::qWait(50);
    EXPECT_TRUE(frm.isMinimized());
    EXPECT_TRUE(frm.isVisible()) << "a minimised window without a tray must stay reachable";
}

TEST_F(MainWindowTest, ShowsTheChosenLanguage)
{
    // ConfirmExit is on so that the exit question can be checked in its translated text.
    preset({{"General Settings", "Language", "Deutsch"}, {"General Settings", "ConfirmExit", "1"}});
    touch(settingsFolder() + "x"); // the folder exists
    QFile language(settingsFolder() + "Deutsch.clf");
    ASSERT_TRUE(language.open(QIODevice::WriteOnly));
    language.write("[Strings]\nActive=Aktiv\nLast copied:=Zuletzt kopiert:\nCopied From=Kopiert aus\n"
                   "There are no items in the repository=Keine Eintr\xE4ge\nAre you sure you want to exit=Wirklich beenden\n");
    language.close();

    Application app(exe(), CreatePlatformServices());
    ASSERT_EQ(app.start(), Application::StartResult::Running);
    MainWindow &frm = *app.mainWindow();
    EXPECT_EQ(frm.findChild<QCheckBox *>("m_activeCheck")->text(), "Aktiv");
    EXPECT_EQ(frm.findChild<QGroupBox *>("m_lastCopiedBox")->title(), "Zuletzt kopiert:");
    EXPECT_EQ(frm.findChild<QLabel *>("m_noItemsLabel")->text(), QString::fromUtf8("Keine Einträge"));
    auto *grid = frm.findChild<QTreeView *>("m_grid");
    EXPECT_EQ(grid->model()->headerData(4, Qt::Horizontal).toString(), "Kopiert aus");

    frm.show();
    QString asked;
    QTimer::singleShot(200, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            asked = box->text();
            box->button(QMessageBox::No)->click();
        }
    });
    EXPECT_FALSE(frm.close());
    // The file maps the question without its question mark, and the window appends the mark to the
    // translation.
    EXPECT_EQ(asked, "Wirklich beenden?");
}

TEST_F(MainWindowTest, FocusesTheCurrentItemAndShowsTheLastCopied)
{
    Application app(exe(), CreatePlatformServices());
    ASSERT_EQ(app.start(), Application::StartResult::Running);
    MainWindow &frm = *app.mainWindow();
    ItemTable &table = app.shared().items;
    // Items go straight into the shared table; the window follows without being shown, hiding the
    // empty-list label.
    for (const char *caption : {"first", "second", "third"}) {
        ItemRecord newItem;
        newItem.values[fCaption] = QString::fromUtf8(caption);
        table.appendItem(std::move(newItem));
    }
    EXPECT_TRUE(frm.findChild<QLabel *>("m_noItemsLabel")->isHidden());
    // requestShowItem(2) ends on grid row 1, with exactly one row selected.
    table.requestShowItem(2);
    auto *grid = frm.findChild<QTreeView *>("m_grid");
    EXPECT_EQ(grid->currentIndex().row(), 1);
    EXPECT_EQ(grid->selectionModel()->selectedRows().size(), 1);

    QImage icon(24, 24, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    // One red 24 by 24 image in itemIcons; setLastCopied is called with 0 here, and the entry must
    // get a non-null icon.
    app.shared().itemIcons = {icon};
    table.setLastCopied("second", 0);
    auto *last = frm.findChild<QListWidget *>("m_lastCopiedList");
    ASSERT_EQ(last->count(), 1);
    EXPECT_EQ(last->item(0)->text(), "second");
    EXPECT_FALSE(last->item(0)->icon().isNull());
    const qint64 iconKey = last->item(0)->icon().cacheKey();
    // A second copy replaces the single entry instead of adding one, and keeps the same icon, as
    // its cacheKey shows.
    table.setLastCopied("third", 0);
    EXPECT_EQ(last->count(), 1) << "the box holds one entry";
    // A new icon per capture would leave one more pixmap in Qt's pixmap cache each time.
    EXPECT_EQ(last->item(0)->icon().cacheKey(), iconKey);
    table.clearLastCopied();
    EXPECT_EQ(last->count(), 0);
}

TEST_F(MainWindowTest, CaptureQuestionsBringTheWindowToTheFront)
{
    Application app(exe(), CreatePlatformServices());
    ASSERT_EQ(app.start(), Application::StartResult::Running);
    MainWindow &frm = *app.mainWindow();
    IPrompts &prompts = app.prompts();
    // Both a window hidden to the notification area and a minimised one must end visible and
    // restored.
    for (const bool minimised : {false, true}) {
        if (minimised)
            frm.showMinimized();
        else
            frm.hide(); // in the notification area
        prompts.bringToFront();
        EXPECT_TRUE(frm.isVisible()) << minimised;
        EXPECT_FALSE(frm.isMinimized()) << minimised;
    }
}

TEST_F(MainWindowTest, ProgressShowsInTheWaitAlertWithACancelButton)
{
    Application app(exe(), CreatePlatformServices());
    ASSERT_EQ(app.start(), Application::StartResult::Running);
    IPrompts &prompts = app.prompts();
    prompts.showAlert(QStringLiteral("Hoardly"), QStringLiteral("Wait while copying..."), 999999999);
    // showProgress returns true while the wait has not been cancelled, and false after Cancel was
    // clicked.
    EXPECT_TRUE(prompts.showProgress(QStringLiteral("1 of 3")));
    QWidget *alert = nullptr;
    // The alert is found among the top-level widgets by object name; the last visible match wins.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("alertWindow") && w->isVisible())
            alert = w;
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->findChild<QLabel *>(QStringLiteral("text"))->text().endsWith(QStringLiteral("1 of 3")));
    auto *cancel = alert->findChild<QAbstractButton *>(QStringLiteral("btnCancel"));
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    EXPECT_FALSE(prompts.showProgress(QStringLiteral("2 of 3")));
    // Closing the alerts ends the cancelled wait, so the next alert starts afresh.
    prompts.closeAlerts();
    prompts.showAlert(QStringLiteral("Hoardly"), QStringLiteral("Wait while copying..."), 999999999);
    EXPECT_TRUE(prompts.showProgress(QStringLiteral("1 of 1"))) << "a new wait starts uncancelled";
    prompts.closeAlerts();
}

TEST_F(MainWindowTest, UnreadableRepositoryIsKeptAndTheWindowSaysNothingIsStored)
{
    // A folder in the file's place cannot be read, also by root; its content shows it was never replaced.
    preset({{"General Settings", "FixedContent", "1"}});
    const QString repository = settingsFolder() + "ClipboardContainer.stm";
    // Touching a file inside the repository's path makes that path a folder.
    touch(repository + "/marker");
    QString asked;
    // Repeats every 20 ms through the whole start, because the question comes up inside app.start
    // at no known time; boxes without Cancel are closed.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box && box->button(QMessageBox::Cancel)) {
            asked = box->text();
            box->button(QMessageBox::Cancel)->click();
        } else if (box) {
            box->close(); // not the question this test expects
        }
    });
    answer.start(20);
    Application app(exe(), CreatePlatformServices());
    ASSERT_EQ(app.start(), Application::StartResult::Running);
    MainWindow &frm = *app.mainWindow();
    answer.stop();
    EXPECT_TRUE(asked.contains(repository)) << asked.toStdString();

    frm.show();
    QTest::qWait(100); // the first activation clears the status bar of everything but this
    // The expected text comes from the function the program itself uses, so the check follows its
    // wording.
    const QString refused = RepositoryUnavailableText(app.shared());
    EXPECT_EQ(frm.findChild<QLabel *>("m_statusText")->text(), refused);
    EXPECT_TRUE(frm.trayTip().contains(refused)) << frm.trayTip().toStdString();
    frm.close();
    // The marker is still there after close, so the unreadable repository was neither replaced nor
    // removed.
    EXPECT_TRUE(QFileInfo(repository + "/marker").isFile());
}

TEST_F(MainWindowTest, BulkWorkOnTheTablePausesTheGridUntilItEnds)
{
    Application app(exe(), CreatePlatformServices());
    ASSERT_EQ(app.start(), Application::StartResult::Running);
    auto *grid = app.mainWindow()->findChild<QTreeView *>("m_grid");
    ItemTable &table = app.shared().items;
    {
        // Guards nest: grid updates stay off until the outermost guard is destroyed, and come back
        // on only then.
        const ItemUpdateGuard outer(table);
        {
            const ItemUpdateGuard inner(table);
            EXPECT_FALSE(grid->updatesEnabled());
        }
        EXPECT_FALSE(grid->updatesEnabled()) << "the outer bulk work still runs";
    }
    EXPECT_TRUE(grid->updatesEnabled());
}
