/*
 * Tests the hot-key menu against a TestState with a fake clipboard, plus a key sender and
 * foreground window that both record into one shared log. Each test adds items to the table, then
 * opens or rebuilds the menu and checks the actions it lists, or what choosing one writes to the
 * clipboard and logs. The search fixture refills twelve items and drives the open menu with
 * synthetic key events. Submenus reflect the table only after a rebuild, which popupAtCursor or
 * rebuildIfNeeded performs when the lists are stale.
 */
#include "FakeClipboard.h"
#include "FakeQuickAccessPlatform.h"
#include "TestState.h"
#include "UsedItems.h"

#include "core/settings/SettingsKeys.h"
#include "quickaccess/QuickAccessMenu.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

// The hot-key menu's widgets over scripted platform services: what it lists, when it rebuilds, and what
// choosing an entry does.
class QuickAccessMenuTest : public ::testing::Test
{
protected:
    TestState t;
    FakeClipboard clip;
    // Declared before keys and foreground, which keep a reference to it, so it is constructed
    // first.
    QuickAccessLog log;
    FakeKeySender keys{log};
    FakeForegroundWindow foreground{log};
    std::unique_ptr<QuickAccessMenu> menu;

    void SetUp() override
    {
        // The clipboard and icons go into the state before the menu is constructed from it.
        t.state.clipboard = &clip;
        QImage icon(16, 16, QImage::Format_ARGB32);
        icon.fill(Qt::blue);
        t.state.itemIcons = ItemIconList();
        // One identical blue icon for each kind index 0 to 6, so every entry gets a non-null icon.
        for (int kind = 0; kind < 7; ++kind)
            t.state.itemIcons.append(icon);
        menu = std::make_unique<QuickAccessMenu>(t.state, &keys, &foreground);
    }
    void TearDown() override
    {
        menu->menu()->hide();
        menu.reset();
    }

    // Returns the new item's id; a higher lastUsed puts the item earlier in Last Used.
    int add(const QString &caption, double lastUsed, qint64 timesUsed, bool favorite = false)
    {
        return AddUsedItem(t.table(), caption, lastUsed, timesUsed, favorite);
    }

    static QStringList texts(QMenu *submenu)
    {
        QStringList list;
        for (const QAction *a : submenu->actions())
            list << a->text();
        return list;
    }
    // Returns nullptr when no action has that text, which choose then fails on.
    QAction *entry(QMenu *submenu, const QString &text)
    {
        for (QAction *a : submenu->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }
    // Chooses an entry as a click does, and lets the queued paste run.
    void choose(QAction *action)
    {
        ASSERT_NE(action, nullptr);
        action->trigger();
        // Two passes let the work queued by the triggered slot run, and then whatever that work
        // queues in turn.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
};

TEST_F(QuickAccessMenuTest, SearchOnTopThenTheFixedEntriesWithCancelLast)
{
    const QList<QAction *> actions = menu->menu()->actions();
    // One search line, ten numbered matches, a separator, then five fixed actions: three submenus,
    // a separator and Cancel.
    ASSERT_EQ(actions.size(), 1 + 10 + 1 + 5);
    EXPECT_EQ(actions[0], menu->searchAction());
    EXPECT_FALSE(actions[0]->isEnabled()) << "the search line cannot be chosen";
    EXPECT_EQ(actions.mid(1, 10), menu->matchActions());
    EXPECT_TRUE(actions[11]->isSeparator());
    const QList<QAction *> fixed = actions.mid(12);
    EXPECT_EQ(fixed[0]->text(), QStringLiteral("Last Used"));
    EXPECT_EQ(fixed[1]->text(), QStringLiteral("Most Used"));
    EXPECT_EQ(fixed[2]->text(), QStringLiteral("Favorites"));
    EXPECT_TRUE(fixed[3]->isSeparator());
    EXPECT_EQ(fixed[4], menu->cancelAction());
    EXPECT_EQ(fixed[4]->text(), QStringLiteral("Cancel"));
}

TEST_F(QuickAccessMenuTest, OpeningRebuildsOnlyAfterAChange)
{
    add(QStringLiteral("old"), 46000.0, 1);
    menu->popupAtCursor();
    EXPECT_EQ(texts(menu->lastUsedMenu()), QStringList{QStringLiteral("old")});
    // Opening rebuilt from the fresh table and cleared the stale flag.
    EXPECT_FALSE(menu->listsStale());
    menu->menu()->hide();

    menu->popupAtCursor();
    EXPECT_FALSE(menu->listsStale()) << "nothing changed: nothing to rebuild";
    menu->menu()->hide();

    // Adding through the table marks the lists stale without any call on the menu.
    add(QStringLiteral("new"), 46001.0, 1);
    EXPECT_TRUE(menu->listsStale()) << "the table announced the change";
    menu->popupAtCursor();
    EXPECT_EQ(texts(menu->lastUsedMenu()), (QStringList{QStringLiteral("new"), QStringLiteral("old")}));
}

TEST_F(QuickAccessMenuTest, EntriesShowCutCaptionsWithHintsIconsAndPlainAmpersands)
{
    // 12 characters of "Tom & Jerry " plus 58 x make 70; the entry keeps the first 50 (12 + 38)
    // and doubles the ampersand so Qt shows it literally instead of as a mnemonic.
    const QString seventy = QStringLiteral("Tom & Jerry ") + QString(58, QLatin1Char('x'));
    // Marked as a favorite, so it appears in all three submenus.
    const int id = add(seventy, 46000.0, 3, true);
    menu->settingsChanged();
    menu->rebuildIfNeeded();
    for (QMenu *submenu : {menu->lastUsedMenu(), menu->mostUsedMenu(), menu->favoritesMenu()}) {
        ASSERT_EQ(submenu->actions().size(), 1);
        const QAction *a = submenu->actions().front();
        EXPECT_EQ(a->text(), QStringLiteral("Tom && Jerry ") + QString(38, QLatin1Char('x')));
        EXPECT_EQ(a->toolTip(), seventy);
        EXPECT_EQ(a->data().toInt(), id);
        EXPECT_FALSE(a->icon().isNull());
        EXPECT_TRUE(submenu->toolTipsVisible());
    }
}

TEST_F(QuickAccessMenuTest, SettingsFalseHideTheirSubmenu)
{
    add(QStringLiteral("a"), 46000.0, 3, true);
    // A false setting hides the submenu's action in the menu, not just its entries.
    Write(t.settings(), Keys::MostUsed, false);
    menu->settingsChanged();
    menu->rebuildIfNeeded();
    EXPECT_TRUE(menu->lastUsedMenu()->menuAction()->isVisible());
    EXPECT_FALSE(menu->mostUsedMenu()->menuAction()->isVisible());
    EXPECT_TRUE(menu->favoritesMenu()->menuAction()->isVisible());

    Write(t.settings(), Keys::MostUsed, true);
    menu->settingsChanged();
    menu->rebuildIfNeeded();
    EXPECT_TRUE(menu->mostUsedMenu()->menuAction()->isVisible());
}

TEST_F(QuickAccessMenuTest, ChoosingAnEntryPastesIntoTheWindowThatWasInFront)
{
    add(QStringLiteral("first"), 46000.0, 1);
    add(QStringLiteral("second"), 46001.0, 1);
    menu->settingsChanged();
    // The menu remembers the window that was in front at popup time and restores that one, not the
    // current one.
    foreground.window = 0x2200007; // the program in front when the hot key is pressed
    menu->popupAtCursor();
    foreground.window = 0x11; // whatever the popup did to the focus meanwhile
    choose(entry(menu->lastUsedMenu(), QStringLiteral("first")));
    ASSERT_TRUE(clip.written);
    EXPECT_EQ(clip.written->text().trimmed(), QStringLiteral("first"));
    // The restore comes before the paste keystroke.
    EXPECT_EQ(log.events, (QStringList{QStringLiteral("restore %1").arg(0x2200007), QStringLiteral("paste")}));
}

TEST_F(QuickAccessMenuTest, CancelAndEntriesOfDeletedItemsDoNothing)
{
    const int id = add(QStringLiteral("soon gone"), 46000.0, 1);
    add(QStringLiteral("stays"), 46001.0, 1);
    menu->settingsChanged();
    menu->popupAtCursor();
    // Cancel writes nothing and logs nothing.
    choose(menu->cancelAction());

    // Deleted after the menu was built, before its entry is chosen.
    ASSERT_EQ(t.table().deleteItems({id}), 1);
    // The entry still exists, but its item id no longer resolves when chosen, so nothing is
    // pasted.
    choose(entry(menu->lastUsedMenu(), QStringLiteral("soon gone")));
    EXPECT_EQ(clip.writes, 0);
    EXPECT_TRUE(log.events.isEmpty());
}

// The numbered entries and the search typed into the open menu.
class QuickAccessMenuSearchTest : public QuickAccessMenuTest
{
protected:
    void SetUp() override
    {
        QuickAccessMenuTest::SetUp();
        fill();
    }
    // Twelve items, "CREME fraiche" used last.
    void fill()
    {
        // Clearing first makes repeated calls give the same twelve items.
        t.table().clear();
        for (int i = 1; i <= 10; ++i)
            add(QStringLiteral("item %1").arg(i), 46000.0 + i, 1);
        add(QStringLiteral("Crème brûlée"), 46011.0, 1);
        add(QStringLiteral("CREME fraiche"), 46012.0, 1);
        menu->settingsChanged();
    }
    QStringList numbered() const
    {
        QStringList list;
        for (const QAction *a : menu->matchActions())
            if (a->isVisible())
                list << a->text();
        return list;
    }
    void type(const QString &keys)
    {
        for (const QChar c : keys) {
            // Characters beyond ASCII too, as a keyboard layout with accents delivers them.
            int key = Qt::Key_unknown;
            QString text(c);
            if (c == QLatin1Char('\n')) {
                key = Qt::Key_Return;
                // Enter delivers a carriage return as its text.
                text = QStringLiteral("\r");
            } else if (c == QLatin1Char('\b')) {
                key = Qt::Key_Backspace;
            } else if (c == QLatin1Char('\x1b')) {
                key = Qt::Key_Escape;
            } else if (c.unicode() < 0x80) {
                // Letters are upper-cased because Qt's letter keys use the capital ASCII codes.
                key = c.toUpper().unicode(); // Qt::Key_A.. and Key_0.. are their ASCII codes
            }
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
            // Sent straight to the menu widget, so the test needs no window focus.
            QApplication::sendEvent(menu->menu(), &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
            QApplication::sendEvent(menu->menu(), &release);
        }
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
};

TEST_F(QuickAccessMenuSearchTest, OpensWithTheTenLastUsedNumberedOneToZero)
{
    menu->popupAtCursor();
    const QStringList shown = numbered();
    ASSERT_EQ(shown.size(), 10);
    // Newest first: fraiche, brûlée, item 10 down to item 3 in tenth place, numbered 1 to 9 then
    // 0, with & making the digit a mnemonic.
    EXPECT_EQ(shown[0], QStringLiteral("&1  CREME fraiche"));
    EXPECT_EQ(shown[1], QStringLiteral("&2  Crème brûlée"));
    EXPECT_EQ(shown[2], QStringLiteral("&3  item 10"));
    EXPECT_EQ(shown[9], QStringLiteral("&0  item 3"));
    // The first numbered entry is active, so Enter picks it.
    EXPECT_EQ(menu->menu()->activeAction(), menu->matchActions().front()) << "Enter takes the last used";
    EXPECT_EQ(menu->searchAction()->text(), QStringLiteral("Type to search"));
}

// What a few keys paste: typing searches, a digit or Enter chooses, Backspace and Esc edit the search.
TEST_F(QuickAccessMenuSearchTest, KeysSearchAndPasteTheRightItem)
{
    struct Case
    {
        const char *name;
        QString keys;
        QString pasted; // empty: nothing is pasted, the menu stays open
        QString search; // the search left when nothing was pasted
    };
    const Case cases[] = {
        {"seventh last used", QStringLiteral("7"), QStringLiteral("item 6"), {}},
        {"tenth is zero", QStringLiteral("0"), QStringLiteral("item 3"), {}},
        {"enter right away", QStringLiteral("\n"), QStringLiteral("CREME fraiche"), {}},
        {"search, second match", QStringLiteral("creme2"), QStringLiteral("Crème brûlée"), {}},
        {"accent typed", QStringLiteral("brûl\n"), QStringLiteral("Crème brûlée"), {}},
        {"underscore", QStringLiteral("cr_me f\n"), QStringLiteral("CREME fraiche"), {}},
        {"percent", QStringLiteral("cr%fr\n"), QStringLiteral("CREME fraiche"), {}},
        {"no such number", QStringLiteral("creme5"), {}, QStringLiteral("creme")},
        {"backspace", QStringLiteral("crx\beme b\n"), QStringLiteral("Crème brûlée"), {}},
        {"digits choose, they are not searched", QStringLiteral("item 3"), QStringLiteral("item 8"), {}},
        {"esc clears first", QStringLiteral("zz\0331"), QStringLiteral("CREME fraiche"), {}},
        {"no match", QStringLiteral("zzz\n"), {}, QStringLiteral("zzz")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A paste marks its item as used and would reorder later cases, so each case starts from a
        // fresh table.
        fill(); // a paste marks its item as used
        clip.writes = 0;
        clip.written.reset();
        log.events.clear();
        menu->popupAtCursor();
        type(c.keys);
        if (c.pasted.isEmpty()) {
            EXPECT_EQ(clip.writes, 0);
            EXPECT_TRUE(menu->menu()->isVisible());
            EXPECT_EQ(menu->searchText(), c.search);
            menu->menu()->hide();
            continue;
        }
        ASSERT_TRUE(clip.written);
        EXPECT_EQ(clip.written->text().trimmed(), c.pasted);
        // Nothing here sets foreground.window, so the restored window is the one the fake starts
        // with.
        EXPECT_EQ(log.events, (QStringList{QStringLiteral("restore %1").arg(0x400001), QStringLiteral("paste")}));
        EXPECT_FALSE(menu->menu()->isVisible());
    }
}

TEST_F(QuickAccessMenuSearchTest, TypingShowsTheSearchAndOnlyItsMatches)
{
    menu->popupAtCursor();
    type(QStringLiteral("CRÈME"));
    // The accented capital matches both spellings.
    EXPECT_EQ(numbered(), (QStringList{QStringLiteral("&1  CREME fraiche"), QStringLiteral("&2  Crème brûlée")}));
    EXPECT_EQ(menu->searchAction()->text(), QStringLiteral("CRÈME"));
    EXPECT_EQ(menu->menu()->activeAction(), menu->matchActions().front());
    type(QStringLiteral("x"));
    // An added x leaves no match, so every numbered slot is hidden.
    EXPECT_TRUE(numbered().isEmpty());
    EXPECT_TRUE(menu->searchAction()->text().startsWith(QStringLiteral("CRÈMEx")));
    // A new opening starts a new search.
    menu->menu()->hide();
    menu->popupAtCursor();
    // Reopening resets the search and shows all ten numbered entries again.
    EXPECT_EQ(menu->searchText(), QString());
    EXPECT_EQ(numbered().size(), 10);
    // The submenus are still there and still work.
    EXPECT_EQ(texts(menu->lastUsedMenu()).size(), 10);
}

TEST_F(QuickAccessMenuSearchTest, ANumberOfAnItemDeletedMeanwhilePastesNothing)
{
    menu->popupAtCursor();
    type(QStringLiteral("brûlée"));
    ASSERT_EQ(numbered().size(), 1);
    // The item is deleted by the id stored in its numbered entry, after the entry is shown.
    ASSERT_EQ(t.table().deleteItems({menu->matchActions().front()->data().toInt()}), 1);
    // Choosing that number finds no item, so nothing is pasted or restored.
    type(QStringLiteral("1"));
    EXPECT_EQ(clip.writes, 0);
    EXPECT_TRUE(log.events.isEmpty());
}
