// The notification menu's "Update" and "Site" reach their handlers.
#include "app/TrayController.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <gtest/gtest.h>

// Collecting the menu texts in order, skipping separators, fixes both the entries and their order,
// with Update and Site just before Exit. Triggering each action found by object name must emit its
// signal exactly once.
TEST(TrayUpdateEntries, UpdateAndSiteAreOfferedBeforeExit)
{
    TrayController tray;
    QStringList texts;
    for (QAction *action : tray.menu()->actions())
        if (!action->isSeparator())
            texts << action->text();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Show Hoardly"), QStringLiteral("Show sidebar"), QStringLiteral("Settings"),
                                  QStringLiteral("Update"), QStringLiteral("Site"), QStringLiteral("Exit")}));

    QSignalSpy update(&tray, &TrayController::updateChosen);
    QSignalSpy site(&tray, &TrayController::siteChosen);
    tray.menu()->findChild<QAction *>(QStringLiteral("m_update"))->trigger();
    tray.menu()->findChild<QAction *>(QStringLiteral("m_site"))->trigger();
    EXPECT_EQ(update.count(), 1);
    EXPECT_EQ(site.count(), 1);
}
