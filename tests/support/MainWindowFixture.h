#pragma once
#include "FakeClipboard.h"

#include "app/Application.h"
#include "app/MainWindow.h"
#include "core/DateTime.h"
#include "items/ItemListView.h"
#include "platform/PlatformServices.h"

#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

// The started program over a temporary folder with a scripted clipboard, its main window shown and active
// over the text items given.
class MainWindowFixture : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    std::unique_ptr<Application> app;
    MainWindow *frm = nullptr;
    FakeClipboard *clip = nullptr; // the program's clipboard
    ItemListView *list = nullptr;
    QTreeView *grid = nullptr;

    // A text item as a capture stores it.
    static ItemRecord textItem(const QString &caption, const QString &content, const QDateTime &lastUsed,
                               qint64 timesUsed = 0)
    {
        ItemRecord item;
        item.values[fCaption] = caption;
        item.values[fTheContent] = content;
        item.values[fContentType] = 0;
        item.values[fLastUsed] = DayTime::fromDateTime(lastUsed);
        if (timesUsed)
            item.values[fTimesUsed] = timesUsed;
        return item;
    }
    // Starts the program, appends the items in this order and shows the window.
    void startWith(std::vector<ItemRecord> items)
    {
        PlatformServices services = CreatePlatformServices();
        auto fake = std::make_unique<FakeClipboard>();
        clip = fake.get();
        services.clipboard = std::move(fake);
        app = std::make_unique<Application>(dir.filePath("hoardly"), std::move(services));
        ASSERT_EQ(app->start(), Application::StartResult::Running);
        frm = app->mainWindow();
        for (ItemRecord &item : items)
            app->shared().items.appendItem(std::move(item));
        frm->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frm));
        list = frm->findChild<ItemListView *>("m_itemList");
        ASSERT_NE(list, nullptr);
        grid = list->grid();
    }
    void TearDown() override { app.reset(); }
    QString copied() const { return clip->written ? clip->written->text() : QString(); }
};
