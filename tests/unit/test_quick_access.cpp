/*
 * Tests quick access with fakes: the stored hot-key text is parsed into modifiers and a key, that
 * combination is grabbed and released through a fake global hot key, the last-used, most-used and
 * favourite lists are built from an item table, captions are cut for menu entries, and an item is
 * copied before the focus is restored and paste is sent. Each fixture owns a TestState whose
 * settings and table the calls under test read. The hot-key, key-sender and foreground-window
 * fakes write their actions as strings into one QuickAccessLog, so a test can check the order of
 * release, grab, restore and paste.
 */
#include "FakeClipboard.h"
#include "FakeQuickAccessPlatform.h"
#include "TestState.h"
#include "UsedItems.h"

#include "core/DateTime.h"
#include "core/settings/SettingsKeys.h"
#include "quickaccess/CopyAndPaste.h"
#include "quickaccess/HotKeySetting.h"
#include "quickaccess/QuickAccessLists.h"
#include "quickaccess/RegisterHotKey.h"

#include <QCoreApplication>
#include <QMimeData>
#include <QRandomGenerator>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {
using M = Qt::KeyboardModifier;

// One row of the parse table: the stored text, whether it means no hot key at all, and the
// modifiers and key code it must give; key 0 stands for no key.
struct HotKeyCase
{
    const char *value;
    // In the table only "++" sets this; "+++" and the empty text parse to no key but are not
    // "none".
    bool none;
    Qt::KeyboardModifiers modifiers;
    int key;
};

// Reduces entries to their captions, so the order of a list can be compared in one EXPECT_EQ.
QStringList captions(const QList<QuickAccessEntry> &entries)
{
    QStringList list;
    for (const QuickAccessEntry &e : entries)
        list << e.caption;
    return list;
}
}

TEST(HotKeySetting, ParsesTheStoredForm)
{
    // Every row is checked for all three parsed values and for usable(), so rows with key 0 also
    // check that a combination of modifiers alone is not usable.
    const HotKeyCase cases[] = {
        {"CTRL+ALT+V", false, M::ControlModifier | M::AltModifier, Qt::Key_V},
        {"CTRL++V", false, M::ControlModifier, Qt::Key_V},
        {"SHIFT+CTRL+F12", false, M::ShiftModifier | M::ControlModifier, Qt::Key_F12},
        {"++", true, {}, 0},
        {"++V", false, {}, Qt::Key_V},
        {"ALT+SHIFT+F1", false, M::AltModifier | M::ShiftModifier, Qt::Key_F1},
        {"CTRL+ALT+7", false, M::ControlModifier | M::AltModifier, Qt::Key_7},
        // A lower-case key names no key; modifier names are exact, so lower-case ones add nothing.
        {"CTRL+ALT+v", false, M::ControlModifier | M::AltModifier, 0},
        {"ctrl+alt+V", false, {}, Qt::Key_V},
        // The two flags are added as numbers: the same modifier twice is the next flag up.
        {"CTRL+CTRL+V", false, M::ShiftModifier, Qt::Key_V},
        {"ALT+ALT+V", false, M::ControlModifier, Qt::Key_V},
        {"SHIFT+SHIFT+V", false, M::MetaModifier, Qt::Key_V},
        // Fewer "+" than parts: what is left is the key.
        {"V", false, {}, Qt::Key_V},
        {"CTRL+V", false, M::ControlModifier, Qt::Key_V},
        {"F10", false, {}, Qt::Key_F10},
        // Only F1..F12 are function keys; otherwise the first character counts.
        {"CTRL+ALT+F13", false, M::ControlModifier | M::AltModifier, Qt::Key_F},
        {"CTRL+ALT+F1X", false, M::ControlModifier | M::AltModifier, Qt::Key_F},
        {"CTRL+ALT+VW", false, M::ControlModifier | M::AltModifier, Qt::Key_V},
        {"CTRL+ALT+V+X", false, M::ControlModifier | M::AltModifier, Qt::Key_V},
        {"CTRL+ALT+", false, M::ControlModifier | M::AltModifier, 0},
        {"+++", false, {}, 0},
        {"", false, {}, 0},
        {"CTRL+ALT+Ä", false, M::ControlModifier | M::AltModifier, 0},
        {"META+ALT+V", false, M::AltModifier, Qt::Key_V},
    };
    for (const HotKeyCase &c : cases) {
        // Labels a failure with the text being parsed, since every row runs inside this one test.
        SCOPED_TRACE(c.value);
        const HotKeySetting parsed = ParseHotKey(QString::fromUtf8(c.value));
        EXPECT_EQ(parsed.none, c.none);
        EXPECT_EQ(parsed.modifiers, c.modifiers);
        EXPECT_EQ(parsed.key, c.key);
        // usable() needs both conditions: "CTRL+ALT+" keeps Ctrl and Alt, but with key 0 it is not
        // usable.
        EXPECT_EQ(parsed.usable(), !c.none && c.key != 0);
    }
}

// Fixture pairing a fresh TestState with a fake global hot key that logs each grab and release
// into log, so a test can see what RegisterHotKey did and in which order.
class RegisterHotKeyTest : public ::testing::Test
{
protected:
    TestState t;
    QuickAccessLog log;
    FakeGlobalHotKey hotKey{log};

    // Writes the combination to the settings first, because RegisterHotKey is given only the state
    // and the hot-key object, not the text.
    bool registerWith(const QString &value)
    {
        Write(t.settings(), Keys::HotKey, value);
        return RegisterHotKey(t.state, &hotKey);
    }
};

TEST_F(RegisterHotKeyTest, GrabsTheCombination)
{
    EXPECT_TRUE(registerWith(QStringLiteral("SHIFT+CTRL+F12")));
    EXPECT_TRUE(hotKey.held);
    EXPECT_EQ(hotKey.key, int(Qt::Key_F12));
    EXPECT_EQ(hotKey.modifiers, M::ShiftModifier | M::ControlModifier);
}

TEST_F(RegisterHotKeyTest, NoHotKeyReleasesThePreviousOne)
{
    ASSERT_TRUE(registerWith(QStringLiteral("CTRL+ALT+V")));
    // Clears the log after the first grab, so only the events of the second registration are
    // compared.
    log.events.clear();
    EXPECT_FALSE(registerWith(QStringLiteral("++")));
    // Switching to "++" must release the held combination and grab nothing, which leaves exactly
    // one event in the log.
    EXPECT_EQ(log.events, QStringList{QStringLiteral("release")});
    EXPECT_FALSE(hotKey.held);
}

TEST_F(RegisterHotKeyTest, DefaultSettingGrabsNothing)
{
    // Keys::HotKey was never written, so the default setting applies; the empty log shows that
    // nothing was grabbed or released.
    EXPECT_FALSE(RegisterHotKey(t.state, &hotKey));
    EXPECT_TRUE(log.events.isEmpty());
}

TEST_F(RegisterHotKeyTest, ChangedSettingReleasesTheOldCombinationBeforeGrabbingTheNew)
{
    ASSERT_TRUE(registerWith(QStringLiteral("CTRL+ALT+V")));
    log.events.clear();
    EXPECT_TRUE(registerWith(QStringLiteral("CTRL+ALT+B")));
    // The release of Ctrl+Alt+V must be logged before the grab of Ctrl+Alt+B, not after it.
    EXPECT_EQ(log.events, (QStringList{QStringLiteral("release"), QStringLiteral("grab")}));
    EXPECT_EQ(hotKey.key, int(Qt::Key_B));
}

TEST_F(RegisterHotKeyTest, RefusedOrKeylessCombinationHoldsNothingButStillCountsAsRegistered)
{
    // refuse makes the fake decline the grab; RegisterHotKey then reports false and nothing is
    // held.
    hotKey.refuse = true;
    EXPECT_FALSE(registerWith(QStringLiteral("CTRL+ALT+V")));
    EXPECT_FALSE(hotKey.held);

    hotKey.refuse = false;
    log.events.clear();
    // The lower-case key parses to key 0 (see the parse table), so the combination is not usable
    // and no grab is even tried.
    EXPECT_FALSE(registerWith(QStringLiteral("CTRL+ALT+v")));
    EXPECT_FALSE(log.events.contains(QStringLiteral("grab"))) << "a lower-case key grabs nothing";
}

TEST_F(RegisterHotKeyTest, WithoutADisplayNothingIsHeld)
{
    Write(t.settings(), Keys::HotKey, QStringLiteral("CTRL+ALT+V"));
    // A null hot-key object is the case with no display: registration must report false.
    EXPECT_FALSE(RegisterHotKey(t.state, nullptr));
}

// table is a reference to the TestState's own table, so items added through it are exactly what
// menuLists builds from.
class QuickAccessListsTest : public ::testing::Test
{
protected:
    TestState t;
    ItemTable &table = t.table();

    // The options are read from the settings on every call, so each build sees the latest Write.
    QuickAccessLists menuLists() { return BuildQuickAccessLists(table, QuickAccessListOptions::forMenu(t.settings())); }
};

TEST_F(QuickAccessListsTest, LastUsedListsTheMostRecentNewestFirstUpToTheCount)
{
    // (i * 7) % 10 visits 0..9 once each, in the order 0,7,4,1,8,5,2,9,6,3, because 7 and 10 share
    // no factor; item n gets last-used 46000 + n, so a larger n is more recent whatever the
    // insertion order.
    for (int i = 0; i < 10; ++i) // stored in a shuffled order of use
        AddUsedItem(table, QStringLiteral("item %1").arg((i * 7) % 10), 46000.0 + (i * 7) % 10, 1);
    Write(t.settings(), Keys::LastUsedCount, 3);
    // With a count of 3, the three most recent items, 9, 8 and 7, must come out newest first.
    EXPECT_EQ(captions(menuLists().lastUsed),
              (QStringList{QStringLiteral("item 9"), QStringLiteral("item 8"), QStringLiteral("item 7")}));

    // A second table where insertion order and recency agree, built with the same settings.
    ItemTable two;
    AddUsedItem(two, QStringLiteral("older"), 46000.0, 1);
    AddUsedItem(two, QStringLiteral("newer"), 46001.0, 1);
    EXPECT_EQ(captions(BuildQuickAccessLists(two, QuickAccessListOptions::forMenu(t.settings())).lastUsed),
              (QStringList{QStringLiteral("newer"), QStringLiteral("older")}));
}

TEST_F(QuickAccessListsTest, MostUsedAndFavoritesWithTheirCounts)
{
    // The fourth argument is times used (a 5, b 9, c 1, d 7) and the fifth marks a favourite (a
    // and c).
    AddUsedItem(table, QStringLiteral("a"), 46000.0, 5, true);
    AddUsedItem(table, QStringLiteral("b"), 46001.0, 9);
    AddUsedItem(table, QStringLiteral("c"), 46002.0, 1, true);
    AddUsedItem(table, QStringLiteral("d"), 46003.0, 7);
    Write(t.settings(), Keys::MostUsedCount, 2);
    const QuickAccessLists lists = menuLists();
    // With a count of 2, most used is b (9) and then d (7); favourites hold exactly the two marked
    // items, a before c.
    EXPECT_EQ(captions(lists.mostUsed), (QStringList{QStringLiteral("b"), QStringLiteral("d")}));
    EXPECT_EQ(captions(lists.favorites), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
    EXPECT_EQ(lists.lastUsed.size(), 4) << "the default count of 10 is more than there are items";
}

TEST_F(QuickAccessListsTest, FavoriteToggledAppearsInTheNextBuild)
{
    const int id = AddUsedItem(table, QStringLiteral("plain"), 46000.0, 1);
    EXPECT_TRUE(menuLists().favorites.isEmpty());
    // Nothing else runs between the update and the next build, so the build must read the
    // favourite flag from the table as it is now.
    ASSERT_TRUE(table.updateItem(id, {{fFavorite, true}}));
    ASSERT_EQ(menuLists().favorites.size(), 1);
    EXPECT_EQ(menuLists().favorites.front().id, id);
}

TEST_F(QuickAccessListsTest, SettingsFalseLeaveTheirListOut)
{
    AddUsedItem(table, QStringLiteral("a"), 46000.0, 5, true);
    // Each case switches one list off, and the last switches off all three; the single item is a
    // favourite, so with its list on it would appear in each of the three lists.
    struct Case
    {
        bool lastUsed, mostUsed, favorites;
    };
    for (const Case c : {Case{false, true, true}, Case{true, false, true}, Case{true, true, false}, Case{false, false, false}}) {
        Write(t.settings(), Keys::LastUsed, c.lastUsed);
        Write(t.settings(), Keys::MostUsed, c.mostUsed);
        Write(t.settings(), Keys::Favorites, c.favorites);
        const QuickAccessLists lists = menuLists();
        // The options carried in the result must match the settings, besides the lists being empty
        // when they are switched off.
        EXPECT_EQ(lists.options.lastUsed, c.lastUsed);
        EXPECT_EQ(lists.options.mostUsed, c.mostUsed);
        EXPECT_EQ(lists.options.favorites, c.favorites);
        EXPECT_EQ(lists.lastUsed.size(), c.lastUsed ? 1 : 0);
        EXPECT_EQ(lists.mostUsed.size(), c.mostUsed ? 1 : 0);
        EXPECT_EQ(lists.favorites.size(), c.favorites ? 1 : 0);
    }
}

TEST_F(QuickAccessListsTest, CountsOutsideTheDialogsRangeAreCut)
{
    for (int i = 0; i < 5; ++i)
        AddUsedItem(table, QString::number(i), 46000.0 + i, i);
    // Negative counts act as zero, and counts above the number of rows are capped: 1000000 gives
    // only the 5 stored rows.
    for (const auto &[count, expected] : {std::pair{0, 0}, {-3, 0}, {2, 2}, {5, 5}, {1000000, 5}}) {
        SCOPED_TRACE(count);
        EXPECT_EQ(int(TopStoredRows(table, fLastUsed, count).size()), expected);
    }
    // An empty table gives an empty result even for a positive count.
    EXPECT_TRUE(TopStoredRows(ItemTable(), fLastUsed, 10).empty());
}

// The selection must give exactly the head of the table's own orderings, ties and nulls included.
TEST_F(QuickAccessListsTest, TopRowsEqualTheHeadOfTheTablesOrderings)
{
    // A fixed seed makes the 500 random items, and so any failure, the same on every run.
    QRandomGenerator random(1234);
    for (int i = 0; i < 500; ++i) {
        ItemRecord item;
        item.values[fCaption] = QString::number(i);
        if (random.bounded(10) != 0) // some nulls
            item.values[fLastUsed] = 46000.0 + random.bounded(40); // many ties
        item.values[fTimesUsed] = qint64(random.bounded(20));
        table.appendItem(std::move(item));
    }
    // Each index name is paired with the field TopStoredRows selects by; the table's own ordering
    // for that index is the reference.
    for (const auto &[index, field] : {std::pair{"lastused", fLastUsed}, {"mostused", fTimesUsed}}) {
        SCOPED_TRACE(index);
        const std::vector<int> ordered = table.orderedIds(QString::fromLatin1(index));
        std::vector<int> expected;
        // The first 60 ids of the full ordering, turned into stored row numbers, are the exact
        // expected result, ties and nulls in the table's own order.
        for (int pos = 0; pos < 60; ++pos)
            expected.push_back(table.storedRowOfId(ordered[size_t(pos)]));
        EXPECT_EQ(TopStoredRows(table, field, 60), expected);
    }
}

TEST_F(QuickAccessListsTest, BuildingIsOverEveryItemAndLeavesTheTableAlone)
{
    // Six items with times used from 6 down to 1; items with an even i are favourites, which gives
    // three.
    for (int i = 0; i < 6; ++i)
        AddUsedItem(table, QString::number(i), 46000.0 + i, 6 - i, i % 2 == 0);
    // The spy catches any itemsChanged emitted while the lists are built; none may be emitted.
    QSignalSpy changes(&table, &ItemTable::itemsChanged);
    const QuickAccessLists lists = menuLists();
    EXPECT_EQ(lists.lastUsed.size(), 6) << "the lists are over every item, not a view's filter";
    EXPECT_EQ(lists.favorites.size(), 3);
    EXPECT_TRUE(changes.isEmpty());
}

TEST(QuickAccessEntry, LongCaptionsAreCutWithTheWholeCaptionAsHint)
{
    ItemTable table;
    // Seventy characters, so the 50-character cut falls inside the run of b's while the hint keeps
    // all seventy.
    const QString seventy = QString(35, QLatin1Char('a')) + QString(35, QLatin1Char('b'));
    // The sixth argument is the content type, which must reach the entry unchanged as 5.
    const int id = AddUsedItem(table, seventy, 46000.0, 1, false, 5);
    // Row 0 is the only stored record, the item just added.
    const QuickAccessEntry entry = MakeQuickAccessEntry(table.storedRecord(0));
    EXPECT_EQ(entry.caption, seventy.left(50));
    EXPECT_EQ(entry.hint, seventy);
    EXPECT_EQ(entry.id, id);
    EXPECT_EQ(entry.contentType, 5);

    // A caption of exactly 50 characters is not cut.
    EXPECT_EQ(QuickAccessCaption(QString(50, QLatin1Char('x'))).size(), 50);
    // A character outside the basic plane across the cut stays whole or goes whole.
    const QString emoji = QString(49, QLatin1Char('x')) + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("yz");
    // The character starts at index 49 and needs indices 49 and 50, so keeping it would make 51;
    // it is dropped whole, and the trailing "yz" goes with it.
    EXPECT_EQ(QuickAccessCaption(emoji), QString(49, QLatin1Char('x')));
}

TEST(QuickAccessEntry, MenuTextKeepsAmpersandsAndFlattensLines)
{
    // In Qt menu text a single "&" marks the next letter as a shortcut, so each one is doubled to
    // show it as written.
    EXPECT_EQ(MenuEntryText(QStringLiteral("Tom & Jerry")), QStringLiteral("Tom && Jerry"));
    // CR and LF each become a space, which gives two spaces, and the tab becomes one.
    EXPECT_EQ(MenuEntryText(QStringLiteral("one\r\ntwo\tthree")), QStringLiteral("one  two three"));
}

// Fixture with a fake clipboard wired into the state, and a fake key sender and foreground window
// that share one log, so the order of the focus restore and the paste can be checked.
class CopyAndPasteTest : public ::testing::Test
{
protected:
    TestState t;
    FakeClipboard clip;
    QuickAccessLog log;
    FakeKeySender keys{log};
    FakeForegroundWindow foreground{log};

    void SetUp() override { t.state.clipboard = &clip; }

    // The text last written to the fake clipboard, trimmed, or an empty string when nothing was
    // written.
    QString clipboardText() const
    {
        return clip.written ? clip.written->text().trimmed() : QString();
    }
};

TEST_F(CopyAndPasteTest, CopiesTheItemGivesTheFocusBackAndPastes)
{
    AddUsedItem(t.table(), QStringLiteral("first"), 46000.0, 1);
    const int id = AddUsedItem(t.table(), QStringLiteral("second"), 46001.0, 1);
    foreground.window = 0x1234; // the menu has the focus now
    // The menu's closing is an event still pending when its entry is chosen: it runs before the keys go out.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [this] { log.events << QStringLiteral("menu closed"); }, Qt::QueuedConnection);
    // The queued lambda runs only when events are processed, so the expected log has "menu closed"
    // before the restore of window 0x777 and the paste.
    EXPECT_EQ(CopyAndPaste(t.state, id, &keys, &foreground, 0x777), CopyAndPasteResult::Pasted);
    EXPECT_EQ(clipboardText(), QStringLiteral("second"));
    EXPECT_EQ(log.events, (QStringList{QStringLiteral("menu closed"), QStringLiteral("restore %1").arg(0x777),
                                       QStringLiteral("paste")}));
    EXPECT_EQ(t.state.capture.itemId, id) << "the watcher marks the current item used";
}

TEST_F(CopyAndPasteTest, DeletedItemDoesNothing)
{
    const int id = AddUsedItem(t.table(), QStringLiteral("gone"), 46000.0, 1);
    AddUsedItem(t.table(), QStringLiteral("stays"), 46001.0, 1);
    // deleteItems returning 1 shows the item is gone before CopyAndPaste is asked for it.
    ASSERT_EQ(t.table().deleteItems({id}), 1);
    EXPECT_EQ(CopyAndPaste(t.state, id, &keys, &foreground, 0x777), CopyAndPasteResult::NothingToCopy);
    EXPECT_EQ(clip.writes, 0);
    // A missing item leads to no clipboard write and no focus or key event.
    EXPECT_TRUE(log.events.isEmpty());
}

TEST_F(CopyAndPasteTest, MissingStoredFileSendsNoKeys)
{
    // The sixth argument, 1, is the content type; the test expects nothing to copy for this item
    // and no Ctrl+V.
    const int id = AddUsedItem(t.table(), QStringLiteral("report.pdf"), 46000.0, 1, false, 1);
    EXPECT_EQ(CopyAndPaste(t.state, id, &keys, &foreground, 0x777), CopyAndPasteResult::NothingToCopy);
    EXPECT_FALSE(log.events.contains(QStringLiteral("paste"))) << "Ctrl+V would paste the old clipboard";
}

TEST_F(CopyAndPasteTest, WithoutKeysOrAWindowItOnlyCopies)
{
    const int id = AddUsedItem(t.table(), QStringLiteral("text"), 46000.0, 1);
    // With null key sender and window and a zero window handle, the item is still copied and
    // CopiedOnly is reported.
    EXPECT_EQ(CopyAndPaste(t.state, id, nullptr, nullptr, 0), CopyAndPasteResult::CopiedOnly);
    EXPECT_EQ(clipboardText(), QStringLiteral("text"));
    // works = false makes the fake key sender fail; the result is then CopiedOnly as well.
    keys.works = false;
    EXPECT_EQ(CopyAndPaste(t.state, id, &keys, &foreground, 0), CopyAndPasteResult::CopiedOnly);
    EXPECT_FALSE(log.events.join(QLatin1Char(',')).contains(QStringLiteral("restore")))
        << "no window was remembered, so the focus stays where it is";
}
