#include "app/fMain.h"
#include "core/SettingsFile.h"
#include "core/SettingsKeys.h"
#include "quickaccess/SideBar.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// "Show sidebar" in the tray menu: its check mark follows the setting, and choosing it creates or
// destroys the sidebar and saves the setting.
class SideBarToggleTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    std::unique_ptr<TfrmMain> frm;

    QAction *showSidebar() const
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *menu = qobject_cast<QMenu *>(w); menu && menu->objectName() == QLatin1String("pmMain"))
                return menu->findChild<QAction *>(QStringLiteral("Showsidebar1"));
        return nullptr;
    }
    bool savedShowSidebar() const
    {
        SettingsStore store;
        LoadSettings(store, dir.filePath("data/HoardlySettings/"));
        return Read(store, Keys::ShowSidebar);
    }
};

TEST_F(SideBarToggleTest, TrayEntryCreatesAndDestroysTheSidebar)
{
    frm = std::make_unique<TfrmMain>(dir.filePath("hoardly"));
    ASSERT_EQ(frm->FormCreate(), TfrmMain::StartResult::Running);
    EXPECT_EQ(frm->sidebar(), nullptr) << "off by default";
    QAction *entry = showSidebar();
    ASSERT_NE(entry, nullptr);
    auto *menu = qobject_cast<QMenu *>(entry->parent());
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
    EXPECT_FALSE(entry->isChecked());

    entry->trigger();
    ASSERT_NE(frm->sidebar(), nullptr);
    EXPECT_TRUE(frm->sidebar()->isVisible());
    EXPECT_TRUE(savedShowSidebar());

    entry->trigger();
    EXPECT_EQ(frm->sidebar(), nullptr);
    EXPECT_FALSE(savedShowSidebar());

    // The check mark is set from the setting each time the menu opens.
    Write(frm->shared().store(), Keys::ShowSidebar, true);
    emit menu->aboutToShow();
    EXPECT_TRUE(entry->isChecked());

    // Closing the main window takes the sidebar with it.
    entry->setChecked(false);
    entry->trigger();
    ASSERT_NE(frm->sidebar(), nullptr);
    EXPECT_TRUE(frm->close());
    EXPECT_EQ(frm->sidebar(), nullptr);
}
