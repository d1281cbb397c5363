/*
 * Drives the reminder dialog, the reminder window and the reminder controller through their
 * widgets, found by object name, and checks texts, window flags, emitted signals and the item
 * fields they change. The dialog tests read and set the moment in m_whenEdit and press its
 * buttons, including through the modal ask() call, which is answered from a timer. The window
 * tests feed entries with setEntries and watch its four request signals with spies. The controller
 * tests build a ReminderController on the shared TestState with a wall-clock lambda, a monotonic
 * counter, a notifications object that records each notice and a sleep watcher whose wake() emits
 * resumed, then act on the window the controller owns.
 */
#include "TestState.h"

#include "core/DateTime.h"
#include "platform/DesktopNotifications.h"
#include "platform/SleepWatcher.h"
#include "reminders/ReminderController.h"
#include "reminders/ReminderDialog.h"
#include "reminders/ReminderWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {
// Appends an item with a reminder due at `when` and returns the id appendItem gives back. Caption
// and content hold the same text, so the window lists exactly that caption. fWithReminder 4 is the
// value the wiring tests read back once a reminder is set. The date is stored through
// DayTime::fromDateTime, the same conversion the controller test later reverses with
// DayTime::toDateTime.
int addReminderItem(ItemTable &table, const QString &caption, const QDateTime &when, int kind = 0)
{
    ItemRecord newItem;
    newItem.values[fCaption] = caption;
    newItem.values[fTheContent] = caption;
    newItem.values[fContentType] = kind;
    newItem.values[fLastUsed] = 46000.5;
    newItem.values[fWithReminder] = 4;
    newItem.values[fReminderDate] = DayTime::fromDateTime(when);
    return table.appendItem(std::move(newItem));
}

template <typename W>
W *child(QWidget *parent, const char *name)
{
    // A missing name records a non-fatal failure that names the widget, and nullptr still comes
    // back, so the failure list points at the absent object name first.
    W *w = parent->findChild<W *>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Records each notice as "title|body" in `shown`, and reports `running` as availability, so a test
// can switch notices off before start().
class FakeNotifications final : public IDesktopNotifications
{
public:
    bool running = true;
    QStringList shown;
    bool available() const override { return running; }
    void show(const QString &title, const QString &body) override { shown << title + QLatin1Char('|') + body; }
};

// wake() emits the resumed signal on demand, letting a test move the test clock first and then
// trigger the controller's wake-up check.
class FakeSleepWatcher final : public ISleepWatcher
{
public:
    void wake() { emit resumed(); }
};
}

TEST(ReminderDialog, ProposesTheMomentAndOffersNowTodayOkAndCancel)
{
    TestState t;
    const QDateTime proposed(QDate(2027, 1, 5), QTime(9, 30, 0));
    ReminderDialog dialog(t.state, proposed);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Reminder"));
    EXPECT_TRUE(dialog.windowFlags() & Qt::Tool);
    EXPECT_EQ(child<QLabel>(&dialog, "m_whenLabel")->text(), QStringLiteral("When:"));
    auto *edit = child<QDateTimeEdit>(&dialog, "m_whenEdit");
    // The proposed moment appears unchanged in the edit.
    EXPECT_EQ(edit->dateTime(), proposed);
    // Each button is checked by object name and by text in one loop over pairs.
    for (const auto &[name, text] : {std::pair{"m_nowButton", "Now"}, std::pair{"m_todayButton", "Today"},
                                     std::pair{"m_okButton", "OK"}, std::pair{"m_cancelButton", "Cancel"}})
        EXPECT_EQ(child<QPushButton>(&dialog, name)->text(), QString::fromLatin1(text));

    // Today moves the date and keeps the chosen time; Now takes the clock's moment.
    child<QPushButton>(&dialog, "m_todayButton")->click();
    // Today keeps 9:30 from the proposal and takes the test clock's date, so the expected value
    // follows t.clock rather than the system date.
    EXPECT_EQ(dialog.when(), QDateTime(t.clock.date(), QTime(9, 30, 0)));
    child<QPushButton>(&dialog, "m_nowButton")->click();
    // Now replaces date and time with the test clock's whole moment.
    EXPECT_EQ(dialog.when(), t.clock);
}

TEST(ReminderDialog, AskReturnsTheMomentOnOkAndNothingOnCancel)
{
    TestState t;
    const QDateTime proposed = t.clock.addSecs(600);
    for (const bool ok : {true, false}) {
        // ask() runs a modal loop and only returns when the dialog closes, so the answer must come
        // from a single-shot timer that fires 50 ms later inside that loop; it sets 1 March 2027
        // 12:00 and presses OK or Cancel.
        QTimer::singleShot(50, [ok] {
            QWidget *modal = QApplication::activeModalWidget();
            ASSERT_NE(modal, nullptr);
            modal->findChild<QDateTimeEdit *>(QStringLiteral("m_whenEdit"))->setDateTime(QDateTime(QDate(2027, 3, 1), QTime(12, 0)));
            modal->findChild<QPushButton *>(QLatin1String(ok ? "m_okButton" : "m_cancelButton"))->click();
        });
        // OK returns the edited moment, not the proposal; Cancel returns an empty optional even
        // though the edit was changed before it.
        const std::optional<QDateTime> answer = ReminderDialog::ask(t.state, proposed);
        if (ok)
            EXPECT_EQ(answer, QDateTime(QDate(2027, 3, 1), QTime(12, 0)));
        else
            EXPECT_FALSE(answer.has_value());
    }
}

TEST(ReminderWindow, StaysOnTopWithoutTakingTheKeyboardAndReportsChoices)
{
    TestState t;
    ReminderWindow window(t.state);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Reminders"));
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    // WA_ShowWithoutActivating keeps keyboard focus where the user was typing when the window
    // appears.
    EXPECT_TRUE(window.testAttribute(Qt::WA_ShowWithoutActivating));

    // Entries are {id, icon, caption}. Each row shows the caption in column 0 and "Now" in column
    // 1.
    window.setEntries({{7, QIcon(), QStringLiteral("call the bank")}, {9, QIcon(), QStringLiteral("send report")}});
    auto *list = child<QTreeWidget>(&window, "m_dueList");
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("call the bank"));
    EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("Now"));
    // After setEntries the first row is selected, so selectedIds yields the first id, 7.
    EXPECT_EQ(window.selectedIds(), QList<int>{7}) << "the first is selected";
    // The count says "1 Reminder" for one, "N Reminders" otherwise.
    auto *count = child<QLabel>(&window, "m_countLabel");
    EXPECT_EQ(count->text(), QStringLiteral("2 Reminders"));
    window.setEntries({{7, QIcon(), QStringLiteral("call the bank")}});
    EXPECT_EQ(count->text(), QStringLiteral("1 Reminder"));
    // Zero takes the plural form, as two does.
    window.setEntries({});
    EXPECT_EQ(count->text(), QStringLiteral("0 Reminders"));
    // Both entries go back in before the buttons are tested, which leaves row 0 selected again.
    window.setEntries({{7, QIcon(), QStringLiteral("call the bank")}, {9, QIcon(), QStringLiteral("send report")}});

    auto *snoozeCombo = child<QComboBox>(&window, "m_snoozeCombo");
    QStringList choices;
    QList<int> minutes;
    for (int i = 0; i < snoozeCombo->count(); ++i) {
        choices << snoozeCombo->itemText(i);
        minutes << snoozeCombo->itemData(i).toInt();
    }
    // Each entry's item data carries its minutes; the snooze signal reports this data, not the
    // label.
    EXPECT_EQ(choices, (QStringList{"5 minutes", "10 minutes", "15 minutes", "30 minutes", "1 hour"}));
    EXPECT_EQ(minutes, (QList<int>{5, 10, 15, 30, 60}));

    QSignalSpy dismissed(&window, &ReminderWindow::dismissRequested);
    QSignalSpy dismissedAll(&window, &ReminderWindow::dismissAllRequested);
    QSignalSpy snoozed(&window, &ReminderWindow::snoozeRequested);
    QSignalSpy opened(&window, &ReminderWindow::openRequested);
    // Selecting row 1 adds to the existing selection of row 0, so snooze and dismiss report both
    // ids in list order, {7, 9}.
    list->topLevelItem(1)->setSelected(true);
    // Index 4 is "1 hour", so the snooze signal's second argument is 60.
    snoozeCombo->setCurrentIndex(4);
    child<QPushButton>(&window, "m_snoozeButton")->click();
    ASSERT_EQ(snoozed.size(), 1);
    EXPECT_EQ(snoozed[0][0].value<QList<int>>(), (QList<int>{7, 9}));
    EXPECT_EQ(snoozed[0][1].toInt(), 60);
    child<QPushButton>(&window, "m_dismissButton")->click();
    ASSERT_EQ(dismissed.size(), 1);
    EXPECT_EQ(dismissed[0][0].value<QList<int>>(), (QList<int>{7, 9}));
    child<QPushButton>(&window, "m_dismissAllButton")->click();
    EXPECT_EQ(dismissedAll.size(), 1);
    // Open reports a single id, the first selected one, here 7.
    child<QPushButton>(&window, "m_openButton")->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0][0].toInt(), 7);

    // A new list keeps the selection on the items still there.
    window.setEntries({{9, QIcon(), QStringLiteral("send report")}, {11, QIcon(), QStringLiteral("new")}});
    EXPECT_EQ(window.selectedIds(), QList<int>{9});
}

class ReminderControllerTest : public ::testing::Test
{
protected:
    TestState t;
    qint64 monotonic = 0;
    FakeNotifications notifications;
    FakeSleepWatcher sleep;
    // Declared after the objects it is given, so it is destroyed before them at the end of each
    // test.
    std::unique_ptr<ReminderController> controller;

    // Wall time comes from t.clock and the monotonic count from `monotonic`, both read through
    // lambdas, so a test moves time by assigning these fields.
    void SetUp() override
    {
        controller = std::make_unique<ReminderController>(
            t.state, &notifications, &sleep, ReminderClock{[this] { return t.clock; }, [this] { return monotonic; }});
    }
    // Captions in the controller's window in row order, or an empty list while the controller has
    // made no window.
    QStringList listed() const
    {
        QStringList captions;
        if (!controller->window())
            return captions;
        auto *list = controller->window()->findChild<QTreeWidget *>(QStringLiteral("m_dueList"));
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            captions << list->topLevelItem(i)->text(0);
        return captions;
    }
};

TEST_F(ReminderControllerTest, DueRemindersShowTheWindowAndANoticeAndOutcomesReachTheItems)
{
    // One reminder a minute overdue and one ten minutes ahead: at start() only the first is due.
    const int a = addReminderItem(t.table(), QStringLiteral("water the plants"), t.clock.addSecs(-60));
    const int b = addReminderItem(t.table(), QStringLiteral("stand-up"), t.clock.addSecs(600));
    // start() checks at once, so the window is up without waiting for any timer.
    controller->start();
    ASSERT_NE(controller->window(), nullptr);
    EXPECT_TRUE(controller->window()->isVisible());
    EXPECT_EQ(listed(), QStringList{"water the plants"});
    // The notice body is the caption followed by " - Now".
    EXPECT_EQ(notifications.shown, QStringList{"Reminder|water the plants - Now"});

    // Asleep past the second reminder; the wake-up notice fires it, once.
    t.clock = t.clock.addSecs(3600);
    sleep.wake();
    // The second wake must add nothing: still two rows and two notices.
    sleep.wake();
    EXPECT_EQ(listed(), (QStringList{"water the plants", "stand-up"}));
    EXPECT_EQ(notifications.shown.size(), 2);

    auto *list = controller->window()->findChild<QTreeWidget *>(QStringLiteral("m_dueList"));
    list->clearSelection();
    list->topLevelItem(1)->setSelected(true);
    // Index 0 is 5 minutes, so the reminder date becomes the clock plus 300 seconds and the row
    // leaves the list.
    controller->window()->findChild<QComboBox *>(QStringLiteral("m_snoozeCombo"))->setCurrentIndex(0);
    controller->window()->findChild<QPushButton *>(QStringLiteral("m_snoozeButton"))->click();
    const ItemTable &table = t.table();
    EXPECT_EQ(DayTime::toDateTime(table.storedRecord(table.storedRowOfId(b)).values[fReminderDate].toDouble()),
              t.clock.addSecs(300));
    EXPECT_EQ(listed(), QStringList{"water the plants"});

    // Dismiss All clears fWithReminder on every listed item, here only a, and hides the emptied
    // window.
    controller->window()->findChild<QPushButton *>(QStringLiteral("m_dismissAllButton"))->click();
    EXPECT_EQ(table.storedRecord(table.storedRowOfId(a)).values[fWithReminder].toInt(), 0);
    EXPECT_FALSE(controller->window()->isVisible()) << "nothing left to show";
}

TEST_F(ReminderControllerTest, OpenMakesTheItemCurrentAndAsksTheMainWindowToShowIt)
{
    // A reminder a day ahead comes first in the table, so the item that opens is not merely the
    // table's first item.
    addReminderItem(t.table(), QStringLiteral("other"), t.clock.addDays(1));
    const int id = addReminderItem(t.table(), QStringLiteral("open me"), t.clock.addSecs(-1));
    // With the notification service off nothing is recorded, yet the window still shows.
    notifications.running = false;
    controller->start();
    EXPECT_TRUE(notifications.shown.isEmpty()) << "no service, no notice";
    QSignalSpy shown(&t.table(), &ItemTable::showItemRequested);
    QSignalSpy opened(controller.get(), &ReminderController::openRequested);
    // No row was picked by hand; Open acts on the selected first row, the only due item.
    controller->window()->findChild<QPushButton *>(QStringLiteral("m_openButton"))->click();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0][0].toInt(), id);
    EXPECT_EQ(opened.size(), 1);
    // Bringing the main window forward shows up as a "front" event in the test prompts.
    EXPECT_TRUE(t.prompts.events.contains(QStringLiteral("front")));
}
