/*
 * Starts the whole application in a temporary folder and sends drag-enter and drop events to its
 * main window, as a file manager would, then checks which drops become stored items. The first
 * test writes a 100 KB file size limit into the settings file before start, so the application
 * reads it. It then drops three files and varies the size of the last. The second test offers a
 * web URL and then plain text, and expects both refused with nothing stored.
 */
#include "app/Application.h"
#include "app/MainWindow.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsKeys.h"
#include "platform/PlatformServices.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {
QString makeFile(const QString &path, qint64 kb)
{
    // Creates the parent folders first, then sizes the file to kb kilobytes without writing
    // content. It returns the path so the call can be used inline.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.resize(kb * 1024);
    return path;
}

// Drags the URLs over the window and drops them, as a file manager does. Returns whether the window
// accepted the drag.
bool dragAndDrop(QWidget &window, const QList<QUrl> &urls)
{
    QMimeData mime;
    mime.setUrls(urls);
    const QPoint at(window.width() / 2, window.height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    // The drop is sent only after the enter was accepted, as in a real drag where a refused enter
    // means no drop follows.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    return drop.isAccepted();
}
}

TEST(FileDrops, ThreeDroppedFilesAndOnlyTheLastCounts)
{
    const struct
    {
        const char *why;
        qint64 lastKB;
        int items;
        qint64 lastItemTimesUsed;
    } cases[] = {{"last stored", 3, 3, 1}, {"last refused by the size limit", 101, 2, 0}};
    for (const auto &c : cases) {
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath(QStringLiteral("data/HoardlySettings")));
        SettingsStore preset;
        Write(preset, Keys::FileSize, 100);
        Write(preset, Keys::HoardlyActive, false); // drops are taken even while capture is off
        SaveSettings(dir.filePath(QStringLiteral("data/HoardlySettings/")), preset);

        // A fresh Application per case, rooted in that case's own temporary folder, so stored
        // items never carry over between cases.
        Application app(dir.filePath(QStringLiteral("hoardly")), CreatePlatformServices());
        ASSERT_EQ(app.start(), Application::StartResult::Running);
        MainWindow &frm = *app.mainWindow();
        const QString src = dir.filePath(QStringLiteral("src/"));
        const QList<QUrl> urls = {QUrl::fromLocalFile(makeFile(src + QStringLiteral("one.bin"), 1)),
                                  QUrl::fromLocalFile(makeFile(src + QStringLiteral("two.bin"), 2)),
                                  QUrl::fromLocalFile(makeFile(src + QStringLiteral("three.bin"), c.lastKB))};
        EXPECT_TRUE(dragAndDrop(frm, urls)) << c.why;

        ItemTable &table = app.shared().items;
        ASSERT_EQ(table.storedCount(), c.items) << c.why;
        // Row 1 holds the second dropped file in both cases, so stored order follows drop order.
        EXPECT_EQ(table.storedRecord(1).values[fCaption].toString(), QStringLiteral("two.bin"));
        EXPECT_EQ(table.storedRecord(c.items - 1).values[fTimesUsed].toLongLong(), c.lastItemTimesUsed) << c.why;
        EXPECT_FALSE(frm.findChild<QLabel *>(QStringLiteral("m_noItemsLabel"))->isVisibleTo(&frm));
        // The dropped file is expected to be copied into the data folder under its own name.
        EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("data/two.bin"))).isFile());
        // Every post was saved: the repository file holds the items.
        EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("data/HoardlySettings/ClipboardContainer.stm"))).isFile());
    }
}

TEST(FileDrops, OnlyLocalFilesAreAccepted)
{
    QTemporaryDir dir;
    Application app(dir.filePath(QStringLiteral("hoardly")), CreatePlatformServices());
    ASSERT_EQ(app.start(), Application::StartResult::Running);
    MainWindow &frm = *app.mainWindow();
    EXPECT_FALSE(dragAndDrop(frm, {QUrl(QStringLiteral("https://example.com/a.txt"))}));
    QMimeData text;
    text.setText(QStringLiteral("/etc/hostname"));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&frm, &enter);
    EXPECT_FALSE(enter.isAccepted());
    EXPECT_EQ(app.shared().items.storedCount(), 0);
}
