/*
 * Tests the main toolbar, the tray controller and the program's own icon lookup as plain widgets,
 * without starting the application. Icons are rendered to 24 by 24 ARGB images so that two
 * pictures can be compared pixel for pixel and checked for being fully transparent. Around icon
 * checks an icon theme name that no desktop provides is set, so only the program's own set can be
 * drawn. The toolbar receives its three item-command buttons from outside through
 * placeCommandButtons, and the tests read the band's order back from the bar's layout.
 */
#include "app/MainToolBar.h"
#include "app/OwnIcons.h"
#include "app/TrayController.h"
#include "core/SharedState.h"
#include "errors/SupportAddress.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QImage>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {
// The desktop's icon theme is switched off for a test: what shows then is the program's own icon set.
class NoIconTheme
{
public:
    // Remembers the theme in use before switching; the destructor restores it, so the switch never
    // leaks into later tests, even when an assertion leaves the test early.
    NoIconTheme() : m_before(QIcon::themeName()) { QIcon::setThemeName(QStringLiteral("hoardly-no-such-theme")); }
    ~NoIconTheme() { QIcon::setThemeName(m_before); }

private:
    QString m_before;
};

QImage imageOf(const QIcon &icon)
{
    // A fixed size and format make two renders of the same icon compare equal with QImage's
    // operator==, and give blank an alpha channel to read.
    return icon.pixmap(QSize(24, 24)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// True only when every pixel's alpha is zero; an image of zero size has no pixels and also counts
// as blank.
bool blank(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

// A toolbar with stand-ins for the item commands' buttons, in a window of its own.
struct ToolbarWindow
{
    // Declared before bar, so the window is already built when bar's initializer takes its address
    // as parent.
    QWidget window;
    MainToolBar *bar = new MainToolBar(&window);
    QToolButton *deleteButton = new QToolButton;
    QToolButton *editOpenButton = new QToolButton;
    QToolButton *saveAsButton = new QToolButton;

    ToolbarWindow()
    {
        deleteButton->setObjectName(QStringLiteral("m_deleteButton"));
        editOpenButton->setObjectName(QStringLiteral("m_editOpenButton"));
        saveAsButton->setObjectName(QStringLiteral("m_saveAsButton"));
        // The names are set before placement so that traces and the hint test can tell the three
        // buttons apart.
        bar->placeCommandButtons(deleteButton, editOpenButton, saveAsButton);
        auto *layout = new QHBoxLayout(&window);
        layout->addWidget(bar);
    }
    // The command buttons in the band's order.
    QList<QToolButton *> buttons() const
    {
        QList<QToolButton *> list;
        // Reads the bar's layout directly and keeps only tool buttons; spacers give a null widget
        // and other widget types fail the cast, so neither is counted.
        for (int i = 0; i < bar->layout()->count(); ++i)
            if (auto *button = qobject_cast<QToolButton *>(bar->layout()->itemAt(i)->widget()))
                list << button;
        return list;
    }
};
}

TEST(MainToolBar, WithoutAnIconThemeEveryButtonShowsADistinctIcon)
{
    const NoIconTheme noTheme;
    ToolbarWindow w;
    const QList<QToolButton *> buttons = w.buttons();
    // Ten is the three buttons placed above plus the seven that the bar makes itself, per the hint
    // list below.
    ASSERT_EQ(buttons.size(), 10);
    QList<QImage> images;
    for (QToolButton *button : buttons) {
        SCOPED_TRACE(button->objectName().toStdString());
        ASSERT_FALSE(button->icon().isNull());
        const QImage image = imageOf(button->icon());
        EXPECT_FALSE(blank(image));
        // Each new image is compared with all earlier ones, so any two equal pictures fail, and
        // the message names the earlier button.
        for (qsizetype other = 0; other < images.size(); ++other)
            EXPECT_NE(image, images[other]) << "the same picture as " << buttons[other]->objectName().toStdString();
        images << image;
    }
}

TEST(MainToolBar, HintsNameTheShortcutsAndTheShortcutsPressTheButtons)
{
    ToolbarWindow w;
    const QList<std::pair<const char *, const char *>> expected{
        {"m_settingsButton", "Settings (Ctrl+,)"},
        {"m_deleteButton", "Delete Selected (Del)"},
        {"m_copyButton", "Copy To Clipboard (Ctrl+C)"},
        {"m_editOpenButton", "Open/Edit Content (F2)"},
        {"m_addTextItemButton", "Add Text Item (Ctrl+N)"},
        {"m_addImageButton", "Add Image Item (Screen capture) (Ctrl+Shift+N)"},
        {"m_saveAsButton", "Save Item As... (Ctrl+S)"},
        {"m_calendarButton", "Show/Hide calendar (Ctrl+K)"},
        {"m_cardsButton", "Cards Layout (Ctrl+L)"},
        {"m_saveLayoutButton", "Save Data Layout (Ctrl+Shift+S)"},
    };
    const QList<QToolButton *> buttons = w.buttons();
    ASSERT_EQ(buttons.size(), expected.size());
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        EXPECT_EQ(buttons[i]->objectName(), QLatin1String(expected[i].first));
        EXPECT_EQ(buttons[i]->toolTip(), QLatin1String(expected[i].second));
    }

    w.window.show();
    // Key clicks go to the window, so the test waits until it is the active window before pressing
    // any shortcut.
    QApplication::setActiveWindow(&w.window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
    struct Press
    {
        QToolButton *button;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    // Ctrl+S and Ctrl+Shift+S are both pressed, so a modifier mix-up between Save As and Save
    // Layout shows up as a missing click.
    const Press presses[] = {
        {w.deleteButton, Qt::Key_Delete, Qt::NoModifier},
        {w.bar->settingsButton(), Qt::Key_Comma, Qt::ControlModifier},
        {w.bar->calendarButton(), Qt::Key_K, Qt::ControlModifier},
        {w.bar->saveLayoutButton(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier},
        {w.saveAsButton, Qt::Key_S, Qt::ControlModifier},
        {w.editOpenButton, Qt::Key_F2, Qt::NoModifier},
    };
    for (const Press &p : presses) {
        SCOPED_TRACE(p.button->objectName().toStdString());
        QSignalSpy clicked(p.button, &QAbstractButton::clicked);
        QTest::keyClick(&w.window, p.key, p.modifiers);
        // A click delivered at once has already been counted; otherwise wait up to a second for a
        // delayed one.
        EXPECT_TRUE(clicked.count() == 1 || clicked.wait(1000));
    }
    // Ctrl+K was pressed once in the loop, so the calendar toggle must now be checked.
    EXPECT_TRUE(w.bar->calendarButton()->isChecked()) << "a toggle's shortcut toggles it";
}

// The support address comes from the settings and is shown as text: markup in it stays text.
TEST(MainToolBar, TheCommentsLinkNamesTheSupportAddressAndAsksTheProgramToAct)
{
    ToolbarWindow w;
    SharedState state;
    Write(*state.settings, SupportAddressKey, QStringLiteral("help<b>@example.org"));
    // The link text is built by retranslate from the address stored in the given shared state.
    w.bar->retranslate(state);
    QLabel *link = w.bar->commentsLink();
    // The target is the fixed word support and external links are off, so activating the link only
    // emits commentsRequested for the program to handle.
    EXPECT_FALSE(link->openExternalLinks());
    EXPECT_EQ(link->text(), QStringLiteral("<a href=\"support\">Comments and questions: help&lt;b&gt;@example.org</a>"));
    QSignalSpy requested(w.bar, &MainToolBar::commentsRequested);
    emit link->linkActivated(QStringLiteral("support"));
    EXPECT_EQ(requested.count(), 1);
}

TEST(TrayMenu, ShowHoardlyComesFirst)
{
    TrayController tray;
    const QList<QAction *> actions = tray.menu()->actions();
    ASSERT_FALSE(actions.isEmpty());
    EXPECT_EQ(actions.front()->text(), QStringLiteral("Show Hoardly"));
    // The first action must be the very object the controller exposes, not just one with the same
    // text, and triggering it emits showWindowChosen.
    EXPECT_EQ(actions.front(), tray.showWindowAction());
    EXPECT_EQ(actions.back()->text(), QStringLiteral("Exit")) << "Exit stays last";
    QSignalSpy shown(&tray, &TrayController::showWindowChosen);
    actions.front()->trigger();
    EXPECT_EQ(shown.count(), 1);
}

TEST(TrayIcon, CaptureOffShowsThePausedIcon)
{
    const NoIconTheme noTheme;
    TrayController tray;
    const QImage active = imageOf(tray.icon());
    EXPECT_FALSE(blank(active));
    tray.setCaptureActive(false);
    const QImage paused = imageOf(tray.icon());
    EXPECT_FALSE(blank(paused));
    EXPECT_NE(paused, active);
    // The paused picture equals the own icon named tray-paused; switching capture back on must
    // restore the first image exactly.
    EXPECT_EQ(paused, imageOf(OwnIcons::icon(QStringLiteral("tray-paused"))));
    tray.setCaptureActive(true);
    EXPECT_EQ(imageOf(tray.icon()), active);
}

TEST(OwnIcons, UnknownNamesGiveNoIconAndAMissingThemeIconFallsBackToTheOwn)
{
    // Checked under the desktop's theme, before it is removed; themed is then checked without a
    // theme, where edit-copy cannot be found and the own copy icon is drawn in its place.
    EXPECT_TRUE(OwnIcons::icon(QStringLiteral("no-such-icon")).isNull());
    const NoIconTheme noTheme;
    EXPECT_EQ(imageOf(OwnIcons::themed(QStringLiteral("edit-copy"), QStringLiteral("copy"))),
              imageOf(OwnIcons::icon(QStringLiteral("copy"))));
}
