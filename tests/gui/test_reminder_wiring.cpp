/*
 * Runs the whole application on a temporary folder and drives the main window's reminder cell, the
 * item menu's reminder entry and the calendar button as a user would. SetUp starts the
 * Application, stores one item without a reminder and waits until the main window is exposed, so
 * the grid has a row 0 to click; TearDown shuts the application down only while it still has a
 * main window. Modal reminder dialogs are answered from a repeating 50 ms timer that acts once a
 * modal widget is active, and each result is awaited with qWaitFor on the stored item's
 * fWithReminder value.
 */
#include "app/Application.h"
#include "app/MainWindow.h"
#include "commands/view/ItemCommandsController.h"
#include "commands/view/ItemMenu.h"
#include "core/DateTime.h"
#include "items/ItemTableModel.h"
#include "platform/PlatformServices.h"
#include "reminders/CalendarDayView.h"
#include "reminders/CalendarView.h"

#include <QAction>
#include <QApplication>
#include <QItemSelectionModel>
#include <QDateTimeEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

// The reminder and calendar parts of the main window, in the running program.
class ReminderWiringTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    std::unique_ptr<Application> app;

    void SetUp() override
    {
        // Each test gets its own program folder inside the temporary directory, so items and
        // settings do not carry over between tests.
        app = std::make_unique<Application>(dir.filePath("hoardly"), CreatePlatformServices());
        ASSERT_EQ(app->start(), Application::StartResult::Running);
        ItemTable &table = app->shared().items;
        ItemRecord newItem;
        newItem.values[fCaption] = QStringLiteral("pay the rent");
        newItem.values[fTheContent] = QStringLiteral("pay the rent\r\n");
        newItem.values[fContentType] = 0;
        newItem.values[fLastUsed] = DayTime::fromDateTime(QDateTime::currentDateTime());
        newItem.values[fWithReminder] = 0;
        table.appendItem(std::move(newItem));
        app->mainWindow()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app->mainWindow()));
    }
    void TearDown() override
    {
        if (app && app->mainWindow())
            app->shutdown();
    }
    // Row 0 of the stored table is the single item SetUp added.
    const ItemRecord &item() const { return app->shared().items.storedRecord(0); }
};

TEST_F(ReminderWiringTest, AClickOnTheReminderCellAsksAndASecondClickCancels)
{
    auto *grid = app->mainWindow()->findChild<QTreeView *>(QStringLiteral("m_grid"));
    ASSERT_NE(grid, nullptr);
    const QModelIndex cell = grid->model()->index(0, ItemTableModel::ColWithReminder);
    EXPECT_EQ(cell.data(Qt::ToolTipRole).toString(), QStringLiteral("No reminder for this item"));

    // Three hours ahead with the milliseconds taken off, so the moment can compare equal after
    // going through the date edit and DayTime.
    const QDateTime chosen = QDateTime::currentDateTime().addSecs(3 * 3600).addMSecs(-QTime::currentTime().msec());
    QDateTime proposed;
    bool asked = false;
    // Answers the dialog as soon as it is up (the click opens it after the click's own handling).
    QTimer answer;
    answer.setInterval(50);
    // A repeating timer, because the dialog opens only after the click's own handling; ticks do
    // nothing until a modal widget exists, then the timer stops itself and answers once.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog)
            return;
        answer.stop();
        asked = true;
        auto *edit = dialog->findChild<QDateTimeEdit *>(QStringLiteral("m_whenEdit"));
        // The proposal is read before it is overwritten, for the check against now plus ten
        // minutes.
        proposed = edit->dateTime();
        edit->setDateTime(chosen);
        dialog->findChild<QPushButton *>(QStringLiteral("m_okButton"))->click();
    });
    answer.start();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    // 4 in fWithReminder is what the item holds once the dialog's OK has set the reminder.
    ASSERT_TRUE(QTest::qWaitFor([&] { return item().values[fWithReminder].toInt() == 4; }, 3000));
    EXPECT_TRUE(asked);
    // Five seconds of slack cover the time between the dialog proposing and this check.
    EXPECT_LE(qAbs(proposed.secsTo(QDateTime::currentDateTime().addSecs(600))), 5) << "now + 10 minutes";
    EXPECT_EQ(DayTime::toDateTime(item().values[fReminderDate].toDouble()), chosen);
    EXPECT_TRUE(cell.data(Qt::ToolTipRole).toString().endsWith(QStringLiteral(" minute(s) remaining)")));

    // A second click on a cell that has a reminder cancels without a dialog; the timer has
    // stopped, so none would be answered.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return item().values[fWithReminder].toInt() == 0; }, 3000));
    EXPECT_EQ(DayTime::toDateTime(item().values[fReminderDate].toDouble()), chosen) << "the date stays";
}

// The item menu's "Set/Cancel A Reminder" goes the Reminder cell's way: the reminder dialog sets it, the
// next use cancels it without a dialog.
TEST_F(ReminderWiringTest, TheItemMenuEntrySetsAndCancelsLikeTheCell)
{
    auto *grid = app->mainWindow()->findChild<QTreeView *>(QStringLiteral("m_grid"));
    ASSERT_NE(grid, nullptr);
    auto *commands = app->mainWindow()->findChild<ItemCommandsController *>();
    ASSERT_NE(commands, nullptr);
    // The menu acts on the current row, so row 0 is made current and selected first.
    grid->selectionModel()->setCurrentIndex(grid->model()->index(0, ItemTableModel::ColCaption),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // prepareMenu must succeed before the reminder entry's enabled state is checked.
    ASSERT_TRUE(commands->prepareMenu());
    QAction *entry = commands->menu()->reminderAction();
    ASSERT_TRUE(entry->isEnabled());

    int dialogs = 0;
    QTimer answer;
    answer.setInterval(50);
    // This timer runs through both triggers and counts every modal dialog it answers.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (QWidget *dialog = QApplication::activeModalWidget()) {
            ++dialogs;
            dialog->findChild<QPushButton *>(QStringLiteral("m_okButton"))->click();
        }
    });
    answer.start();
    entry->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return item().values[fWithReminder].toInt() == 4; }, 3000));
    EXPECT_EQ(dialogs, 1);
    entry->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return item().values[fWithReminder].toInt() == 0; }, 3000));
    // A short extra wait gives a dialog that would open late the chance to be counted.
    QTest::qWait(200);
    EXPECT_EQ(dialogs, 1) << "cancelling asks nothing";
}

TEST_F(ReminderWiringTest, TheCalendarButtonShowsTheCalendarInPlaceOfListAndPreview)
{
    MainWindow &frm = *app->mainWindow();
    auto *button = frm.findChild<QToolButton *>(QStringLiteral("m_calendarButton"));
    QWidget *workArea = frm.findChild<QWidget *>(QStringLiteral("m_workArea"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(frm.calendar(), nullptr);

    // The first press creates the calendar and hides the work area in its place.
    button->click();
    ASSERT_NE(frm.calendar(), nullptr);
    EXPECT_FALSE(workArea->isVisible());
    EXPECT_TRUE(frm.calendar()->isVisible());
    // SetUp's item was last used now, so today's day view holds one event.
    EXPECT_EQ(frm.calendar()->dayView()->events().size(), 1) << "the item, on today";

    // QPointer turns null when the view is deleted, which tells closing apart from hiding.
    QPointer<CalendarView> calendar = frm.calendar();
    button->click();
    EXPECT_EQ(frm.calendar(), nullptr);
    EXPECT_TRUE(calendar.isNull()) << "closing frees it";
    EXPECT_TRUE(workArea->isVisible());

    // Open in the reminder window brings the list back.
    button->click();
    // showReminderItem unchecks the calendar button and brings the work area back.
    frm.showReminderItem();
    EXPECT_FALSE(button->isChecked());
    EXPECT_TRUE(workArea->isVisible());
}
