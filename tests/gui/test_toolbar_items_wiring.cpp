// The application's wiring of the shell watcher (started with the setting, restarted after the settings
// dialog, stopped at shutdown, files stored through it) and of the typed-text button (the watcher stores
// what it puts on the clipboard).
#include "FakeClipboard.h"
#include "FakeFileChangeSource.h"

#include "app/Application.h"
#include "app/MainWindow.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsKeys.h"
#include "platform/PlatformServices.h"
#include "preview/view/PreviewTextViewer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {
class ToolbarItemsWiringTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    std::unique_ptr<Application> app;
    FakeClipboard *clip = nullptr;
    FakeFileChangeSource *files = nullptr;

    QByteArray realHome = qgetenv("HOME");

    void start(bool shellAsSource)
    {
        // The shell watcher takes files from the home folder only: a home of the test's own.
        QDir().mkpath(dir.filePath("home"));
        qputenv("HOME", QFile::encodeName(QDir(dir.filePath("home")).canonicalPath()));
        // The settings file of the data folder, as the settings dialog would have saved it.
        const QString settings = dir.filePath("data/HoardlySettings/");
        QDir().mkpath(settings);
        SettingsStore store;
        Write(store, Keys::ShellAsSource, shellAsSource);
        SaveSettings(settings, store);

        PlatformServices services = CreatePlatformServices();
        auto fakeClip = std::make_unique<FakeClipboard>();
        clip = fakeClip.get();
        services.clipboard = std::move(fakeClip);
        auto fakeFiles = std::make_unique<FakeFileChangeSource>();
        files = fakeFiles.get();
        services.fileChanges = std::move(fakeFiles);
        app = std::make_unique<Application>(dir.filePath("hoardly"), std::move(services));
        ASSERT_EQ(app->start(), Application::StartResult::Running);
    }
    void TearDown() override
    {
        app.reset();
        qputenv("HOME", realHome);
    }
    int items() { return app->shared().items.storedCount(); }
};

TEST_F(ToolbarItemsWiringTest, TheShellWatcherFollowsTheSettingFromStartToShutdown)
{
    start(false);
    EXPECT_FALSE(files->isRunning());
    Write(app->shared().store(), Keys::ShellAsSource, true);
    app->restartShellWatcher();
    ASSERT_TRUE(files->isRunning());

    QFile saved(QDir::homePath() + QStringLiteral("/notes.txt"));
    ASSERT_TRUE(saved.open(QIODevice::WriteOnly) && saved.write("saved") == 5);
    saved.close();
    files->deliver(FileChange::Kind::Written, saved.fileName());
    ASSERT_TRUE(QTest::qWaitFor([&] { return items() == 1; }, 5000)); // once its notices settle
    EXPECT_EQ(app->shared().items.storedRecord(0).values[fCaption].toString(), "notes.txt");

    app->mainWindow()->close();
    EXPECT_FALSE(files->isRunning());
}

TEST_F(ToolbarItemsWiringTest, TypedTextIsStoredByTheClipboardWatcher)
{
    start(true);
    EXPECT_TRUE(files->isRunning());
    MainWindow *frm = app->mainWindow();
    frm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frm));
    auto *button = frm->findChild<QToolButton *>("m_addTextItemButton");
    auto *editor = frm->findChild<PreviewTextViewer *>();
    ASSERT_NE(button, nullptr);
    ASSERT_NE(editor, nullptr);

    button->click();
    EXPECT_TRUE(button->isChecked());
    EXPECT_FALSE(editor->isReadOnly());
    EXPECT_TRUE(editor->isVisible());
    QTest::keyClicks(editor, QStringLiteral("  typed by hand  "));
    button->click();
    EXPECT_TRUE(editor->isReadOnly());
    ASSERT_EQ(clip->writes, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return items() == 1; }, 3000));
    const ItemRecord &item = app->shared().items.storedRecord(0);
    EXPECT_EQ(item.values[fCaption].toString(), "typed by hand");
    EXPECT_EQ(item.values[fContentType].toInt(), 6);

    // Another row focused while typing: the button comes up and nothing goes on the clipboard.
    button->click();
    QTest::keyClicks(editor, QStringLiteral("second"));
    button->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return items() == 2; }, 3000));
    button->click();
    QTest::keyClicks(editor, QStringLiteral("abandoned"));
    auto *grid = frm->findChild<QTreeView *>("m_grid");
    ASSERT_NE(grid, nullptr);
    const int other = grid->currentIndex().row() == 0 ? 1 : 0;
    grid->setCurrentIndex(grid->model()->index(other, 3));
    EXPECT_FALSE(button->isChecked());
    EXPECT_TRUE(editor->isReadOnly());
    EXPECT_EQ(clip->writes, 2);
}
} // namespace
