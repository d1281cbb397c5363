/*
 * Tests reminders: turning an item's reminder on or off through an injected question callback, the
 * snooze and dismiss outcomes written to the item and saved, the hint and caption texts, the
 * scheduler that fires due reminders, and the target chosen by the calendar's open command. The
 * scheduler reads time through a pair of clocks, the wall clock kept in TestState and a
 * millisecond counter held by the fixture, so tests move time by hand and can imitate a suspend or
 * a clock being set. Items are built directly in the table; the tests treat fWithReminder 4 as on
 * and 0 as off, and store fReminderDate as a DayTime number.
 */
#include "TestState.h"

#include "core/DateTime.h"
#include "core/repository/Repository.h"
#include "reminders/CalendarItemOpen.h"
#include "reminders/ReminderActions.h"
#include "reminders/ReminderRules.h"
#include "reminders/ReminderScheduler.h"

#include <QLocale>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace {
// An item with the given reminder fields (null when not given).
int addItem(ItemTable &table, const QString &caption, std::optional<int> withReminder = std::nullopt,
            std::optional<QDateTime> reminderDate = std::nullopt)
{
    // Caption and content hold the same text, and fLastUsed is the same for every item, so items
    // differ only in their reminder fields.
    ItemRecord item;
    item.values[fCaption] = caption;
    item.values[fTheContent] = caption;
    item.values[fContentType] = 0;
    item.values[fLastUsed] = 46000.5;
    // A field that is not given stays an invalid QVariant, which is how "never set" is expressed.
    if (withReminder)
        item.values[fWithReminder] = *withReminder;
    if (reminderDate)
        item.values[fReminderDate] = DayTime::fromDateTime(*reminderDate);
    return table.appendItem(std::move(item));
}

// Finds an item by id through its stored row; the id must exist.
const ItemRecord &itemById(const ItemTable &table, int id)
{
    return table.storedRecord(table.storedRowOfId(id));
}

QVariant field(const ItemTable &table, int id, ItemField f)
{
    return itemById(table, id).values[f];
}

QDateTime reminderDateOf(const ItemTable &table, int id)
{
    // An unset date gives an invalid QDateTime, so tests can compare with QDateTime() for "no
    // date".
    const QVariant v = field(table, id, fReminderDate);
    return v.isValid() ? DayTime::toDateTime(v.toDouble()) : QDateTime();
}
}

// --- the Reminder cell's toggle and the reminder window's outcomes

class ReminderToggleTest : public ::testing::Test
{
protected:
    TestState t;
    QList<QDateTime> proposed; // what each question proposed
    // What the fake question answers; nullopt plays the user cancelling the dialog.
    std::optional<QDateTime> answer;

    AskReminderMoment asker()
    {
        // Records every proposed moment, so a test can check both what was offered and whether the
        // question was asked at all.
        return [this](const QDateTime &p) {
            proposed << p;
            return answer;
        };
    }
    ReminderToggleResult toggle(int id) { return ToggleReminder(t.state, id, asker()); }
};

TEST_F(ReminderToggleTest, SettingProposesTenMinutesAheadAndOkSetsBothFields)
{
    const int id = addItem(t.table(), QStringLiteral("no reminder"));
    answer = t.clock.addSecs(3600);
    EXPECT_EQ(toggle(id), ReminderToggleResult::Set);
    ASSERT_EQ(proposed.size(), 1);
    // With no earlier date, the proposal is ten minutes (600 s) after the test clock.
    EXPECT_EQ(proposed[0], t.clock.addSecs(600));
    // Accepting sets fWithReminder to 4 and stores the answer an hour ahead, not the proposal.
    EXPECT_EQ(field(t.table(), id, fWithReminder).toInt(), 4);
    EXPECT_EQ(reminderDateOf(t.table(), id), t.clock.addSecs(3600));
}

TEST_F(ReminderToggleTest, ASetReminderIsCancelledAtOnceAndKeepsItsDate)
{
    const QDateTime when = t.clock.addSecs(7200);
    // The reminder is on, with a date two hours ahead; toggling turns it off without asking
    // anything.
    const int id = addItem(t.table(), QStringLiteral("on"), 4, when);
    EXPECT_EQ(toggle(id), ReminderToggleResult::Cancelled);
    EXPECT_TRUE(proposed.isEmpty()) << "cancelling asks nothing";
    EXPECT_EQ(field(t.table(), id, fWithReminder).toInt(), 0);
    // Only the flag is cleared; the date stays and becomes the next proposal below.
    EXPECT_EQ(reminderDateOf(t.table(), id), when);

    // Setting it again proposes the old moment.
    answer = when;
    EXPECT_EQ(toggle(id), ReminderToggleResult::Set);
    ASSERT_EQ(proposed.size(), 1);
    EXPECT_EQ(proposed[0], when);
    EXPECT_EQ(field(t.table(), id, fWithReminder).toInt(), 4);
}

TEST_F(ReminderToggleTest, CancellingTheDialogLeavesTheReminderOffAndTheDateAsItWas)
{
    const QDateTime old = t.clock.addDays(-3);
    struct Case
    {
        const char *name;
        std::optional<int> withReminder;
        std::optional<QDateTime> date;
    };
    // Two starting points: nothing set at all, or off with a date three days in the past.
    for (const Case &c : {Case{"never set", std::nullopt, std::nullopt}, Case{"off with an old date", 0, old}}) {
        SCOPED_TRACE(c.name);
        const int id = addItem(t.table(), QString::fromLatin1(c.name), c.withReminder, c.date);
        answer.reset();
        EXPECT_EQ(toggle(id), ReminderToggleResult::NotSet);
        // Even an item that never had fWithReminder ends up with 0 written after a cancelled
        // question.
        EXPECT_EQ(field(t.table(), id, fWithReminder), QVariant(0));
        EXPECT_EQ(reminderDateOf(t.table(), id), c.date.value_or(QDateTime()));
        // The proposal is the old date when there is one, even a past one, and otherwise now plus
        // ten minutes.
        EXPECT_EQ(proposed.last(), c.date.value_or(t.clock.addSecs(600)));
    }
}

TEST_F(ReminderToggleTest, OutcomesAreWrittenToTheItemAndSaved)
{
    // Hooks the table to the repository, so the snooze and dismiss below reach the file that is
    // read back afterwards.
    AttachRepositoryHooks(t.state);
    const int snoozed = addItem(t.table(), QStringLiteral("snoozed"), 4, t.clock.addSecs(-60));
    const int dismissed = addItem(t.table(), QStringLiteral("dismissed"), 4, t.clock.addSecs(-30));
    addItem(t.table(), QStringLiteral("other"));
    QSignalSpy shown(&t.table(), &ItemTable::showItemRequested);

    // A snooze of 15 minutes moves the date to now plus 15 minutes and keeps the reminder on.
    EXPECT_TRUE(SnoozeReminder(t.state, snoozed, 15));
    EXPECT_TRUE(DismissReminder(t.state, dismissed));
    EXPECT_FALSE(DismissReminder(t.state, 999)) << "no such item";
    EXPECT_TRUE(shown.isEmpty()) << "no view is asked to show another item";

    // Read from disk rather than from the table, so the checks show the changes were saved and not
    // only made.
    const StoredPacket onDisk = ReadRepositoryFile(RepositoryFilePath(t.folders().settings));
    // The records are in insertion order: snoozed, dismissed, other.
    ASSERT_EQ(onDisk.records.size(), 3u);
    const ItemRecord &s = onDisk.records[0];
    EXPECT_EQ(s.values[fWithReminder].toInt(), 4);
    EXPECT_EQ(DayTime::toDateTime(s.values[fReminderDate].toDouble()), t.clock.addSecs(15 * 60));
    const ItemRecord &d = onDisk.records[1];
    EXPECT_EQ(d.values[fWithReminder].toInt(), 0);
    EXPECT_EQ(DayTime::toDateTime(d.values[fReminderDate].toDouble()), t.clock.addSecs(-30)) << "date kept";
}

// --- texts

TEST(ReminderTexts, HintShowsTheMomentAndTheMinutesBetweenNowAndThen)
{
    // A UK English locale fixes the day/month/year order and the comma thousands separator in the
    // expected texts.
    const QLocale uk(QLocale::English, QLocale::UnitedKingdom);
    const QDateTime now(QDate(2012, 12, 24), QTime(16, 54, 30));
    const QDateTime moment(QDate(2012, 12, 24), QTime(18, 30, 0));
    // Builds a record holding only the reminder fields that are given.
    const auto record = [](std::optional<int> with, std::optional<QDateTime> date) {
        ItemRecord r;
        if (with)
            r.values[fWithReminder] = *with;
        if (date)
            r.values[fReminderDate] = DayTime::fromDateTime(*date);
        return r;
    };
    struct Case
    {
        const char *name;
        ItemRecord item;
        QDateTime now;
        QString expected;
    };
    const QString none = QStringLiteral("No reminder for this item");
    // From now to the moment is 1 h 35 min 30 s, so 95.50 minutes; 90 s after the moment still
    // gives a positive 1.50, and two days before gives 2,880.00.
    const Case cases[] = {
        {"ahead", record(4, moment), now, QStringLiteral("24/12/2012 18:30:00 (95.50 minute(s) remaining)")},
        {"passed, still on: positive", record(4, moment), moment.addSecs(90),
         QStringLiteral("24/12/2012 18:30:00 (1.50 minute(s) remaining)")},
        {"thousands grouped", record(4, moment), moment.addDays(-2), QStringLiteral("24/12/2012 18:30:00 (2,880.00 minute(s) remaining)")},
        {"off", record(0, moment), now, none},
        {"no date", record(4, std::nullopt), now, none},
        {"date 0: never set", [] { ItemRecord r; r.values[fWithReminder] = 4; r.values[fReminderDate] = 0.0; return r; }(), now, none},
        {"never touched", record(std::nullopt, std::nullopt), now, none},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The no-reminder text and the unit text are passed in, so the expected strings can be
        // spelled out here.
        EXPECT_EQ(ReminderHintText(c.item, c.now, uk, none, QStringLiteral("minute(s) remaining")), c.expected);
    }
    // The C locale leaves thousands ungrouped; the hint groups them all the same.
    EXPECT_TRUE(ReminderHintText(record(4, moment), moment.addDays(-2), QLocale::c(), none, QStringLiteral("m"))
                    .contains(QStringLiteral("2,880.00")));
}

TEST(ReminderTexts, GroupRowCaptionSaysYesOnlyForAReminderThatIsOn)
{
    TestState t;
    // Only 4 reads "Yes"; 0 and an invalid QVariant both read "No".
    EXPECT_EQ(ReminderGroupCaption(t.state, 4), QStringLiteral("Reminder: Yes"));
    EXPECT_EQ(ReminderGroupCaption(t.state, 0), QStringLiteral("Reminder: No"));
    EXPECT_EQ(ReminderGroupCaption(t.state, QVariant()), QStringLiteral("Reminder: No"));
    EXPECT_EQ(ReminderDueText(t.state), QStringLiteral("Now"));
}

// --- firing

class ReminderSchedulerTest : public ::testing::Test
{
protected:
    TestState t;
    // Monotonic milliseconds that move only when a test moves them, so leaving them still while
    // the wall clock moves imitates a sleeping machine.
    qint64 monotonic = 1'000'000;
    std::unique_ptr<ReminderScheduler> scheduler;
    std::unique_ptr<QSignalSpy> due;

    void SetUp() override { make(); }
    void make()
    {
        // Both clocks are lambdas over the fixture's fields, so changes to t.clock and monotonic
        // are seen at each later call.
        scheduler = std::make_unique<ReminderScheduler>(t.table(), ReminderClock{[this] { return t.clock; }, [this] { return monotonic; }});
        // The spy is rebuilt together with the scheduler, because it is tied to that one object.
        due = std::make_unique<QSignalSpy>(scheduler.get(), &ReminderScheduler::remindersDue);
    }
    // The clock moves on while the machine is awake: both clocks advance.
    void awake(int seconds)
    {
        t.clock = t.clock.addSecs(seconds);
        // The wall clock moves in seconds and the counter in milliseconds, hence the factor 1000.
        monotonic += qint64(seconds) * 1000;
    }
    // All firings so far, flattened in order.
    QList<int> fired() const
    {
        QList<int> ids;
        // Each emission carries one list of ids as its first argument; the lists are joined in
        // emission order.
        for (const QList<QVariant> &call : *due)
            ids += call.at(0).value<QList<int>>();
        return ids;
    }
};

TEST_F(ReminderSchedulerTest, OneTimerWaitsForTheEarliestReminderAndDueOnesFireInOrder)
{
    // The items are added out of order, so the firing order must come from the dates, with a tie
    // at 120 s.
    const int third = addItem(t.table(), QStringLiteral("third"), 4, t.clock.addSecs(180));
    const int first = addItem(t.table(), QStringLiteral("first"), 4, t.clock.addSecs(60));
    const int second = addItem(t.table(), QStringLiteral("second"), 4, t.clock.addSecs(120));
    const int tie = addItem(t.table(), QStringLiteral("same moment as second"), 4, t.clock.addSecs(120));
    addItem(t.table(), QStringLiteral("off"), 0, t.clock.addSecs(30));
    // Neither the item that is off nor the one without a date counts as pending, which leaves 4.
    addItem(t.table(), QStringLiteral("no date"), 4);
    scheduler->start();
    EXPECT_EQ(scheduler->pendingCount(), 4);
    // The earliest pending reminder is 60 s away; the 2 ms slack allows for rounding.
    EXPECT_NEAR(scheduler->msUntilNextCheck(), 60'000, 2);

    // 59 s is one second short of the first reminder, so nothing fires yet.
    awake(59);
    scheduler->checkDue();
    EXPECT_TRUE(fired().isEmpty());
    awake(200);
    scheduler->checkDue();
    // At 259 s all four are past and come out in one emission, ordered by date, with the tie in
    // insertion order.
    EXPECT_EQ(fired(), (QList<int>{first, second, tie, third}));
    EXPECT_EQ(scheduler->dueIds(), (QList<int>{first, second, tie, third}));
    EXPECT_EQ(scheduler->msUntilNextCheck(), -1) << "nothing left to wait for";

    scheduler->checkDue();
    // A repeated check finds nothing new, so the spy still holds one emission.
    EXPECT_EQ(due->size(), 1) << "a reminder fires once";
}

TEST_F(ReminderSchedulerTest, ChangesOfItemsMoveTheTimerWithoutAScan)
{
    scheduler->start();
    // With no reminders there is nothing to wait for, shown as -1.
    EXPECT_EQ(scheduler->msUntilNextCheck(), -1);
    const int later = addItem(t.table(), QStringLiteral("later"), 4, t.clock.addSecs(3000));
    EXPECT_NEAR(scheduler->msUntilNextCheck(), 3'000'000, 2);
    const int sooner = addItem(t.table(), QStringLiteral("sooner"), 4, t.clock.addSecs(30));
    EXPECT_NEAR(scheduler->msUntilNextCheck(), 30'000, 2);
    // Dismissing the sooner one moves the wait back to the later one without any call to checkDue.
    DismissReminder(t.state, sooner);
    EXPECT_NEAR(scheduler->msUntilNextCheck(), 3'000'000, 2);
    t.table().deleteItems({later});
    EXPECT_EQ(scheduler->msUntilNextCheck(), -1);
    // A wait of days is cut into hours.
    addItem(t.table(), QStringLiteral("next week"), 4, t.clock.addDays(7));
    // Seven days is longer than the cap, so the next check is only MaxWaitMs away.
    EXPECT_EQ(scheduler->msUntilNextCheck(), ReminderScheduler::MaxWaitMs);
}

TEST_F(ReminderSchedulerTest, RemindersDueAtStartFireOnlyOnceTheProgramHasStarted)
{
    const int overdue = addItem(t.table(), QStringLiteral("overdue"), 4, t.clock.addDays(-1));
    // Before start, a check fires nothing, even for an item a day overdue.
    scheduler->checkDue();
    EXPECT_TRUE(fired().isEmpty()) << "not before the window is up";
    scheduler->start();
    EXPECT_EQ(fired(), QList<int>{overdue});
}

TEST_F(ReminderSchedulerTest, SnoozeFiresAgainLaterAndDismissEndsIt)
{
    const int id = addItem(t.table(), QStringLiteral("meeting"), 4, t.clock.addSecs(60));
    scheduler->start();
    // Counts changes of the due list from here on; four are expected.
    QSignalSpy listChanged(scheduler.get(), &ReminderScheduler::dueListChanged);
    awake(61);
    scheduler->checkDue();
    ASSERT_EQ(fired(), QList<int>{id});

    // A 5-minute snooze takes the item off the due list and sets the wait to 300 s.
    SnoozeReminder(t.state, id, 5);
    EXPECT_TRUE(scheduler->dueIds().isEmpty()) << "snoozed: off the due list";
    EXPECT_NEAR(scheduler->msUntilNextCheck(), 300'000, 2);
    // 299 s is one short of the snoozed moment; two more seconds make it due again.
    awake(299);
    scheduler->checkDue();
    EXPECT_EQ(due->size(), 1);
    awake(2);
    scheduler->checkDue();
    EXPECT_EQ(fired(), (QList<int>{id, id}));

    // Another change of the due item (it is used again) does not fire it again.
    t.table().updateItem(id, {{fTimesUsed, qint64(7)}});
    scheduler->checkDue();
    EXPECT_EQ(due->size(), 2);
    EXPECT_EQ(scheduler->dueIds(), QList<int>{id});

    DismissReminder(t.state, id);
    EXPECT_TRUE(scheduler->dueIds().isEmpty());
    EXPECT_EQ(scheduler->pendingCount(), 0);
    EXPECT_EQ(listChanged.size(), 4) << "fired, snoozed, fired, dismissed";
}

TEST_F(ReminderSchedulerTest, AReminderDueDuringSuspendFiresOnceAtWakeUp)
{
    const int id = addItem(t.table(), QStringLiteral("during the night"), 4, t.clock.addSecs(600));
    scheduler->start();
    // Asleep for an hour: the wall clock moves, the timers' clock does not.
    t.clock = t.clock.addSecs(3600);
    // The wake-up notice alone fires the reminder that came due during the sleep.
    scheduler->machineResumed();
    EXPECT_EQ(fired(), QList<int>{id});
    // The jump check sees the hour too, and finds nothing more to fire.
    EXPECT_TRUE(scheduler->checkClockJump());
    EXPECT_EQ(due->size(), 1);
}

TEST_F(ReminderSchedulerTest, AClockJumpIsFoundWithoutTheWakeUpNotice)
{
    const int id = addItem(t.table(), QStringLiteral("x"), 4, t.clock.addSecs(600));
    scheduler->start();
    awake(30);
    // Both clocks moved 30 s, so no jump is reported.
    EXPECT_FALSE(scheduler->checkClockJump()) << "both clocks moved alike";
    EXPECT_TRUE(fired().isEmpty());
    // The wall clock moves 900 s while monotonic moves 30 s; the difference is reported as a jump,
    // and the reminder at 600 s is now past.
    t.clock = t.clock.addSecs(900); // set forward, or slept without a notice
    monotonic += 30'000;
    EXPECT_TRUE(scheduler->checkClockJump());
    EXPECT_EQ(fired(), QList<int>{id});
    // Set backwards: found as well; nothing fires.
    t.clock = t.clock.addSecs(-7200);
    monotonic += 30'000;
    EXPECT_TRUE(scheduler->checkClockJump());
    EXPECT_EQ(due->size(), 1);
}

TEST_F(ReminderSchedulerTest, AReloadedTableKeepsDueItemsWithoutFiringThemAgain)
{
    const int id = addItem(t.table(), QStringLiteral("kept"), 4, t.clock.addSecs(-5));
    const int gone = addItem(t.table(), QStringLiteral("gone"), 4, t.clock.addSecs(-5));
    scheduler->start();
    ASSERT_EQ(fired(), (QList<int>{id, gone}));
    // The replacement holds only the kept item, as a reload without the other would.
    std::vector<ItemRecord> records{itemById(t.table(), id)};
    t.table().replaceAll(records);
    // The kept item stays due and the missing one leaves the list, with no new emission.
    EXPECT_EQ(scheduler->dueIds(), QList<int>{id});
    scheduler->checkDue();
    EXPECT_EQ(due->size(), 1);
}

TEST_F(ReminderSchedulerTest, ReminderDatesThatAreNoMomentNeverFireNorStopTheOthers)
{
    // A repository from outside may hold anything in a date field.
    for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(), 1e300, 0.0}) {
        // Each bad value is stored raw as a double, without going through DayTime::fromDateTime.
        ItemRecord bad_item;
        bad_item.values[fCaption] = QStringLiteral("bad %1").arg(bad);
        bad_item.values[fWithReminder] = 4;
        bad_item.values[fReminderDate] = bad;
        t.table().appendItem(std::move(bad_item));
        // Copies the record just appended, so the hint is checked on the value as stored.
        ItemRecord item = t.table().storedRecord(t.table().storedCount() - 1);
        EXPECT_EQ(ReminderHint(t.state, item, t.clock), QStringLiteral("No reminder for this item")) << bad;
    }
    const int good = addItem(t.table(), QStringLiteral("good"), 4, t.clock.addSecs(60));
    scheduler->start();
    // None of the five bad dates is pending; only the good one is.
    EXPECT_EQ(scheduler->pendingCount(), 1);
    EXPECT_NEAR(scheduler->msUntilNextCheck(), 60'000, 2);
    awake(3600);
    scheduler->checkDue();
    EXPECT_EQ(fired(), QList<int>{good});
}

TEST_F(ReminderSchedulerTest, TheTimerFiresOnTheRealClock)
{
    // Uses ReminderClock::system(), so the wait is real time and spy.wait must run the event loop
    // for the scheduler's timer.
    ReminderScheduler real(t.table(), ReminderClock::system());
    const int id = addItem(t.table(), QStringLiteral("soon"), 4, QDateTime::currentDateTime().addMSecs(150));
    QSignalSpy spy(&real, &ReminderScheduler::remindersDue);
    real.start();
    // The reminder is 150 ms ahead, so start alone fires nothing.
    EXPECT_TRUE(spy.isEmpty());
    ASSERT_TRUE(spy.wait(5000));
    EXPECT_EQ(spy.at(0).at(0).value<QList<int>>(), QList<int>{id});
}

// --- the calendar's "Open File/Folder/URL"

TEST(CalendarOpen, ChoosesEditorUrlMailOrDefaultApplication)
{
    // The folder ends in "/", so the expected paths are the folder and the caption joined.
    const QString folder = QStringLiteral("/work/folder/");
    struct Case
    {
        const char *caption;
        // textFile is the answer to "is this path a text file", and openCommand the answer of the
        // second callback for every path.
        bool textFile;
        bool openCommand;
        OpenTarget::Kind kind;
        const char *target;
    };
    using K = OpenTarget::Kind;
    const Case cases[] = {
        {"notes.log", true, false, K::TextEditor, "/work/folder/notes.log"},
        {"notes.txt", true, true, K::Path, "/work/folder/notes.txt"},
        {"picture.png", false, true, K::Path, "/work/folder/picture.png"},
        {"HTTPS://Example.org/A", false, false, K::Url, "https://example.org/A"},
        {"www.example.org", false, false, K::Url, "http://www.example.org"},
        {"someone@example.org", false, false, K::Url, "mailto:someone@example.org"},
        {"../../etc/passwd", true, false, K::None, ""},
        {"..", false, false, K::None, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        QStringList tested;
        const OpenTarget target = CalendarOpenTarget(
            folder, QString::fromUtf8(c.caption),
            [&](const QString &path) {
                tested << path;
                return c.textFile;
            },
            [&](const QString &) { return c.openCommand; });
        EXPECT_EQ(target.kind, c.kind);
        const QString got = target.kind == K::Url ? target.url.toString() : target.path;
        EXPECT_EQ(got, QString::fromUtf8(c.target));
        // Whatever the caption, every path probed must lie under the folder and contain no "..".
        for (const QString &path : tested)
            EXPECT_TRUE(path.startsWith(folder) && !path.contains(QStringLiteral(".."))) << path.toStdString();
    }
    // Event kinds 0 and 5 have no menu; every other kind tried, including 42, has one.
    EXPECT_FALSE(CalendarEventHasMenu(0));
    EXPECT_FALSE(CalendarEventHasMenu(5));
    for (int kind : {1, 2, 3, 4, 6, 7, 42})
        EXPECT_TRUE(CalendarEventHasMenu(kind)) << kind;
}
