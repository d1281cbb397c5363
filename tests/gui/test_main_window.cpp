#include "app/fMain.h"
#include "core/Repository.h"
#include "core/SettingsFile.h"
#include "core/SettingsKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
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
    QTemporaryDir dir;

    QString exe(const QString &name = QStringLiteral("hoardly")) const { return dir.filePath(name); }
    QString settingsFolder() const { return dir.filePath("data/HoardlySettings/"); }

    void preset(const QList<std::tuple<const char *, const char *, const char *>> &entries)
    {
        QDir().mkpath(settingsFolder());
        SettingsStore store;
        for (const auto &[section, key, value] : entries)
            store.writeString(QLatin1String(section), QLatin1String(key), QLatin1String(value));
        SaveSettings(settingsFolder(), store);
    }

    SettingsStore saved() const
    {
        SettingsStore store;
        LoadSettings(store, settingsFolder());
        return store;
    }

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
        QTimer::singleShot(ms, [] {
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        });
    }
};
}

TEST_F(MainWindowTest, FirstStartCreatesTheFoldersAndTheDesignedWindow)
{
    TfrmMain frm(exe());
    ASSERT_EQ(frm.FormCreate(), TfrmMain::StartResult::Running);

    for (const char *folder : {"data", "data/HoardlySettings", "data/HoardlySettings/Temp",
                               "data/HoardlySettings/Versions", "data/HoardlySettings/unziptoclip"})
        EXPECT_TRUE(QFileInfo(dir.filePath(folder)).isDir()) << folder;
    EXPECT_TRUE(QFile::exists(settingsFolder() + "Hoardly.lock"));

    EXPECT_EQ(frm.windowTitle(), "Hoardly 1.7.1");
    EXPECT_EQ(frm.size(), QSize(1000, 700));
    for (const char *name : {"cxGroupBox1", "cbActive", "Panel2", "Panel1", "gbSelected", "lvSelected", "cxGrid1",
                             "lblNoItems1", "cxSplitter1", "pnlPreview", "dxStatusBar1", "Timer2"})
        EXPECT_NE(frm.findChild<QObject *>(name), nullptr) << name;
    EXPECT_EQ(frm.findChild<QGroupBox *>("gbSelected")->title(), "Last copied:");

    // No button without a feature behind it: for now copy back and the "Active" switch.
    const auto buttons = frm.findChild<QWidget *>("cxGroupBox1")->findChildren<QAbstractButton *>();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0]->objectName(), "m_copyButton");
    EXPECT_EQ(buttons[0]->toolTip(), "Copy To Clipboard");
    EXPECT_EQ(buttons[1]->objectName(), "cbActive");
    EXPECT_EQ(buttons[1]->text(), "Active");
    EXPECT_TRUE(buttons[1]->isChecked());

    EXPECT_TRUE(frm.findChild<QLabel *>("lblNoItems1")->isVisibleTo(&frm));
    EXPECT_FALSE(frm.Timer2->isActive());
    EXPECT_FALSE(frm.shared().VersionChecked);

    frm.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return frm.shared().VersionChecked; }, 2000)) << "first activation";
    frm.resize(900, 600);
    QCoreApplication::processEvents();
    EXPECT_EQ(frm.findChild<QLabel *>("statusPanel0")->width(), 900 - 125);
}

TEST_F(MainWindowTest, AppliesTheSavedSettings)
{
    preset({{"General Settings", "HoardlyActive", "0"},
            {"General Settings", "Main Splitter", "150"},
            {"Application Position", "Left", "20"},
            {"Application Position", "Top", "30"},
            {"Application Position", "Width", "700"},
            {"Application Position", "Height", "500"}});
    TfrmMain frm(exe());
    ASSERT_EQ(frm.FormCreate(), TfrmMain::StartResult::Running);
    EXPECT_FALSE(frm.findChild<QCheckBox *>("cbActive")->isChecked());
    EXPECT_EQ(frm.pos(), QPoint(20, 30));
    EXPECT_EQ(frm.size(), QSize(700, 500));
    frm.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(frm.findChild<QSplitter *>("cxSplitter1")->sizes().value(0), 150);

    // Clicking "Active" stores the new state at once.
    frm.findChild<QCheckBox *>("cbActive")->click();
    EXPECT_TRUE(Read(saved(), Keys::HoardlyActive));
    frm.findChild<QCheckBox *>("cbActive")->click();
    EXPECT_FALSE(Read(saved(), Keys::HoardlyActive));
}

TEST_F(MainWindowTest, StartRemovesLeftoversAndEmptiesTheTempFolder)
{
    const QString settings = settingsFolder();
    for (const QString &f : {settings + "playable.html", settings + "hItem.html", settings + "Images.stm",
                             settings + "Temp/old.txt", settings + "Temp/sub/deeper.txt", exe("newversion")})
        touch(f);
    touch(settings + "keep.me");
    TfrmMain frm(exe());
    ASSERT_EQ(frm.FormCreate(), TfrmMain::StartResult::Running);
    for (const char *gone : {"playable.html", "hItem.html", "Images.stm"})
        EXPECT_FALSE(QFile::exists(settings + gone)) << gone;
    EXPECT_FALSE(QFile::exists(exe("newversion")));
    EXPECT_TRUE(QFile::exists(settings + "keep.me"));
    EXPECT_TRUE(QFileInfo(settings + "Temp").isDir());
    EXPECT_TRUE(QDir(settings + "Temp").isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

TEST_F(MainWindowTest, UpdaterNameStopsTheStartUp)
{
    for (const char *name : {"HUP", "hup", "Hup"}) {
        QTemporaryDir program;
        TfrmMain frm(program.filePath(name));
        ASSERT_EQ(frm.FormCreate(), TfrmMain::StartResult::UpdaterMode) << name;
        EXPECT_TRUE(frm.Timer2->isActive());
        EXPECT_EQ(frm.Timer2->interval(), 500);
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        EXPECT_FALSE(QFileInfo::exists(program.filePath("data"))) << "no folder is created in updater mode";

        QSignalSpy shutDown(&frm, &TfrmMain::shutDown);
        frm.close();
        EXPECT_EQ(shutDown.count(), 1);
        EXPECT_FALSE(QFileInfo::exists(program.filePath("data"))) << "nor written at its end";
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(MainWindowTest, ClosingStoresThePositionAndReleasesTheLock)
{
    TfrmMain frm(exe());
    ASSERT_EQ(frm.FormCreate(), TfrmMain::StartResult::Running);
    frm.show();
    frm.resize(820, 560);
    frm.move(11, 22);
    QCoreApplication::processEvents();
    QSignalSpy shutDown(&frm, &TfrmMain::shutDown);

    EXPECT_TRUE(frm.close());
    EXPECT_EQ(shutDown.count(), 1);
    const SettingsStore store = saved();
    EXPECT_EQ(Read(store, Keys::Left), 11);
    EXPECT_EQ(Read(store, Keys::Top), 22);
    EXPECT_EQ(Read(store, Keys::Width), 820);
    EXPECT_EQ(Read(store, Keys::Height), 560);
    EXPECT_TRUE(store.hasKey("Application Position", "Maximized"));
    EXPECT_FALSE(Read(store, Keys::Maximized));
    EXPECT_FALSE(QFile::exists(settingsFolder() + "Hoardly.lock"));
}

TEST_F(MainWindowTest, ExitAsksWhenConfirmExitIsOn)
{
    preset({{"General Settings", "ConfirmExit", "1"}});
    TfrmMain frm(exe());
    ASSERT_EQ(frm.FormCreate(), TfrmMain::StartResult::Running);
    frm.show();
    QSignalSpy shutDown(&frm, &TfrmMain::shutDown);

    QString asked;
    QTimer::singleShot(200, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            asked = box->windowTitle() + "|" + box->text();
            box->button(QMessageBox::No)->click();
        }
    });
    EXPECT_FALSE(frm.close());
    EXPECT_EQ(asked, "Hoardly|Are you sure you want to exit?");
    EXPECT_EQ(shutDown.count(), 0);
    EXPECT_TRUE(frm.isVisible());
}

TEST_F(MainWindowTest, SessionEndClosesWithoutTheQuestion)
{
    preset({{"General Settings", "ConfirmExit", "1"}});
    TfrmMain frm(exe());
    ASSERT_EQ(frm.FormCreate(), TfrmMain::StartResult::Running);
    frm.show();
    QSignalSpy shutDown(&frm, &TfrmMain::shutDown);
    dismissModalsLater(3000);

    std::raise(SIGTERM);
    EXPECT_TRUE(shutDown.wait(5000));
    EXPECT_TRUE(frm.shared().fCloseForUpdate);
    EXPECT_TRUE(saved().hasKey("Application Position", "Width"));
}

TEST_F(MainWindowTest, SecondStartBringsTheFirstToTheFrontAndWritesNothing)
{
    preset({{"General Settings", "Language", "English"}});
    TfrmMain first(exe());
    ASSERT_EQ(first.FormCreate(), TfrmMain::StartResult::Running);
    ASSERT_FALSE(first.isVisible());
    QFile file(settingsFolder() + "HoardlySettings.stm");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    const QDateTime modified = QFileInfo(file).lastModified();
    file.close();
    touch(settingsFolder() + "hItem.html");

    {
        TfrmMain second(exe());
        EXPECT_EQ(second.FormCreate(), TfrmMain::StartResult::AlreadyRunning);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.isVisible(); }, 5000));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_EQ(QFileInfo(file).lastModified(), modified);
    EXPECT_TRUE(QFile::exists(settingsFolder() + "hItem.html")) << "the second start deleted nothing";
    EXPECT_TRUE(QFile::exists(settingsFolder() + "Hoardly.lock"));
}

TEST_F(MainWindowTest, WithoutATrayMinimisingNeverHidesTheWindow)
{
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    preset({{"General Settings", "StartMinimize", "1"}});
    TfrmMain frm(exe());
    ASSERT_EQ(frm.FormCreate(), TfrmMain::StartResult::Running);
    frm.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return frm.shared().VersionChecked; }, 2000));
    QTest::qWait(50);
    EXPECT_TRUE(frm.isMinimized());
    EXPECT_TRUE(frm.isVisible()) << "a minimised window without a tray must stay reachable";
}

TEST_F(MainWindowTest, ShowsTheChosenLanguage)
{
    preset({{"General Settings", "Language", "Deutsch"}, {"General Settings", "ConfirmExit", "1"}});
    touch(settingsFolder() + "x"); // the folder exists
    QFile language(settingsFolder() + "Deutsch.clf");
    ASSERT_TRUE(language.open(QIODevice::WriteOnly));
    language.write("[Strings]\nActive=Aktiv\nLast copied:=Zuletzt kopiert:\nCopied From=Kopiert aus\n"
                   "There are no items in the repository=Keine Eintr\xE4ge\nAre you sure you want to exit=Wirklich beenden\n");
    language.close();

    TfrmMain frm(exe());
    ASSERT_EQ(frm.FormCreate(), TfrmMain::StartResult::Running);
    EXPECT_EQ(frm.findChild<QCheckBox *>("cbActive")->text(), "Aktiv");
    EXPECT_EQ(frm.findChild<QGroupBox *>("gbSelected")->title(), "Zuletzt kopiert:");
    EXPECT_EQ(frm.findChild<QLabel *>("lblNoItems1")->text(), QString::fromUtf8("Keine Einträge"));
    auto *grid = frm.findChild<QTreeView *>("cxGrid1");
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
    EXPECT_EQ(asked, "Wirklich beenden?");
}

TEST_F(MainWindowTest, FocusesTheCurrentItemAndShowsTheLastCopied)
{
    TfrmMain frm(exe());
    ASSERT_EQ(frm.FormCreate(), TfrmMain::StartResult::Running);
    ItemTable &table = frm.shared().cdsClipboardData;
    for (const char *caption : {"first", "second", "third"}) {
        table.append();
        table.setValue(fCaption, QString::fromUtf8(caption));
        table.post();
    }
    EXPECT_TRUE(frm.findChild<QLabel *>("lblNoItems1")->isHidden());
    table.moveTo(1);
    frm.focusCurrentItem();
    auto *grid = frm.findChild<QTreeView *>("cxGrid1");
    EXPECT_EQ(grid->currentIndex().row(), 1);
    EXPECT_EQ(grid->selectionModel()->selectedRows().size(), 1);

    QImage icon(24, 24, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    frm.shared().cxImageList1 = {icon};
    frm.showLastCopied("second", 0);
    auto *last = frm.findChild<QListWidget *>("lvSelected");
    ASSERT_EQ(last->count(), 1);
    EXPECT_EQ(last->item(0)->text(), "second");
    EXPECT_FALSE(last->item(0)->icon().isNull());
    frm.showLastCopied("third", 0);
    EXPECT_EQ(last->count(), 1) << "the box holds one entry";
    frm.clearLastCopied();
    EXPECT_EQ(last->count(), 0);
}

TEST_F(MainWindowTest, UnreadableRepositoryIsKeptAndTheWindowSaysNothingIsStored)
{
    // A folder in the file's place cannot be read, also by root; its content shows it was never replaced.
    preset({{"General Settings", "FixedContent", "1"}});
    const QString repository = settingsFolder() + "ClipboardContainer.stm";
    touch(repository + "/marker");
    QString asked;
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
    TfrmMain frm(exe());
    ASSERT_EQ(frm.FormCreate(), TfrmMain::StartResult::Running);
    answer.stop();
    EXPECT_TRUE(asked.contains(repository)) << asked.toStdString();

    frm.show();
    QTest::qWait(100); // the first activation clears the status bar of everything but this
    const QString refused = RepositoryUnavailableText(frm.shared());
    EXPECT_EQ(frm.findChild<QLabel *>("statusPanel0")->text(), refused);
    EXPECT_TRUE(frm.trayTip().contains(refused)) << frm.trayTip().toStdString();
    frm.close();
    EXPECT_TRUE(QFileInfo(repository + "/marker").isFile());
}

TEST_F(MainWindowTest, CaptureQuestionsBringTheWindowToTheFront)
{
    TfrmMain frm(exe());
    ASSERT_EQ(frm.FormCreate(), TfrmMain::StartResult::Running);
    IUserInterface &ui = frm;
    for (const bool minimised : {false, true}) {
        if (minimised)
            frm.showMinimized();
        else
            frm.hide(); // in the notification area
        ui.bringToFront();
        EXPECT_TRUE(frm.isVisible()) << minimised;
        EXPECT_FALSE(frm.isMinimized()) << minimised;
    }
}

TEST_F(MainWindowTest, ProgressShowsInTheWaitAlertWithACancelButton)
{
    TfrmMain frm(exe());
    ASSERT_EQ(frm.FormCreate(), TfrmMain::StartResult::Running);
    IUserInterface &ui = frm;
    ui.showAlert(QStringLiteral("Hoardly"), QStringLiteral("Wait while copying..."), 999999999);
    EXPECT_TRUE(ui.showProgress(QStringLiteral("1 of 3")));
    QWidget *alert = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("alertWindow") && w->isVisible())
            alert = w;
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->findChild<QLabel *>(QStringLiteral("text"))->text().endsWith(QStringLiteral("1 of 3")));
    auto *cancel = alert->findChild<QAbstractButton *>(QStringLiteral("btnCancel"));
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    EXPECT_FALSE(ui.showProgress(QStringLiteral("2 of 3")));
    ui.closeAlerts();
    ui.showAlert(QStringLiteral("Hoardly"), QStringLiteral("Wait while copying..."), 999999999);
    EXPECT_TRUE(ui.showProgress(QStringLiteral("1 of 1"))) << "a new wait starts uncancelled";
    ui.closeAlerts();
}
