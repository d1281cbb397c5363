#include "app/Application.h"
#include "app/MainWindow.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsKeys.h"
#include "platform/PlatformServices.h"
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
    std::unique_ptr<Application> app;

    QAction *showSidebar() const
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *menu = qobject_cast<QMenu *>(w); menu && menu->objectName() == QLatin1String("m_menu"))
                return menu->findChild<QAction *>(QStringLiteral("m_showSidebar"));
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
    app = std::make_unique<Application>(dir.filePath("hoardly"), CreatePlatformServices());
    ASSERT_EQ(app->start(), Application::StartResult::Running);
    EXPECT_EQ(app->sidebar(), nullptr) << "off by default";
    QAction *entry = showSidebar();
    ASSERT_NE(entry, nullptr);
    auto *menu = qobject_cast<QMenu *>(entry->parent());
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
    EXPECT_FALSE(entry->isChecked());

    entry->trigger();
    ASSERT_NE(app->sidebar(), nullptr);
    EXPECT_TRUE(app->sidebar()->isVisible());
    EXPECT_TRUE(savedShowSidebar());

    entry->trigger();
    EXPECT_EQ(app->sidebar(), nullptr);
    EXPECT_FALSE(savedShowSidebar());

    // The check mark is set from the setting each time the menu opens.
    Write(app->shared().store(), Keys::ShowSidebar, true);
    emit menu->aboutToShow();
    EXPECT_TRUE(entry->isChecked());

    // Closing the main window takes the sidebar with it.
    entry->setChecked(false);
    entry->trigger();
    ASSERT_NE(app->sidebar(), nullptr);
    EXPECT_TRUE(app->mainWindow()->close());
    EXPECT_EQ(app->sidebar(), nullptr);
}
