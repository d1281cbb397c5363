/*
 * Checks the alert window manager. Alerts stack upward from the bottom-right corner of the primary
 * screen's free area at a set opacity. They close through their close button or closeAll, never on
 * a right click, and close themselves after a given display time.
 */
#include "app/AlertWindow.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

TEST(AlertWindowManager, StacksFromTheBottomRightAndCloses)
{
    AlertWindowManager manager;
    EXPECT_EQ(manager.objectName(), QStringLiteral("m_alerts"));
    QWidget *first = manager.show(QStringLiteral("Hoardly"), QStringLiteral("Wait while copying..."));
    QWidget *second = manager.show(QStringLiteral("Hoardly"), QStringLiteral("Second"));
    ASSERT_EQ(manager.windows(), (QList<QWidget *>{first, second}));
    EXPECT_TRUE(first->isVisible());
    // An opacity of 200 out of 255, about 0.78.
    EXPECT_NEAR(first->windowOpacity(), 200.0 / 255.0, 0.01);
    EXPECT_EQ(first->findChild<QLabel *>(QStringLiteral("caption"))->text(), QStringLiteral("Hoardly"));
    EXPECT_EQ(first->findChild<QLabel *>(QStringLiteral("text"))->text(), QStringLiteral("Wait while copying..."));

    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The first alert's bottom-right corner sits kMargin in from the corner of the available area.
    EXPECT_EQ(first->geometry().right(), area.right() - AlertWindowManager::kMargin);
    EXPECT_EQ(first->geometry().bottom(), area.bottom() - AlertWindowManager::kMargin);
    EXPECT_LT(second->geometry().bottom(), first->geometry().top());

    QTest::mouseClick(first, Qt::RightButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(manager.windows().size(), 2) << "a right click does not close an alert";

    QTest::mouseClick(second->findChild<QToolButton *>(QStringLiteral("btnClose")), Qt::LeftButton);
    // Closing deletes the window later; the deferred deletes are delivered here so windows()
    // reflects the close.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(manager.windows(), QList<QWidget *>{first});

    manager.closeAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(manager.windows().isEmpty());
}

TEST(AlertWindowManager, DisappearsAfterItsDisplayTime)
{
    AlertWindowManager manager;
    // The QPointer turns null once the 50 ms alert is deleted; 5000 only bounds a slow run.
    QPointer<QWidget> alert = manager.show(QStringLiteral("Hoardly"), QStringLiteral("short"), 50);
    EXPECT_TRUE(QTest::qWaitFor([&] { return alert.isNull(); }, 5000));
    EXPECT_TRUE(manager.windows().isEmpty());
}
