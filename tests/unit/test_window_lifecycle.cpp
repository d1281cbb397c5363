/*
 * Checks WindowLifecycle's answer to a close request (Close, Minimise or Stay) and when it asks
 * the person first. A table of cases sets MinimizeX and ConfirmExit in the store, optionally marks
 * the session as ending, and compares the action and the questions asked; separate tests cover the
 * first title-bar close while MinimizeX is unset, closing with no settings, hiding into the tray,
 * and the tray tip text.
 */
#include "app/TrayController.h"
#include "app/WindowLifecycle.h"
#include "core/SharedState.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/SettingsFile.h"
#include "support/FakePrompts.h"
#include "support/TestState.h"

#include <gtest/gtest.h>

namespace {
using Source = WindowLifecycle::CloseSource;
using Action = WindowLifecycle::CloseAction;
using Button = IPrompts::Button;

// answer is the scripted reply, used only when asks is true; expected is the action after that
// reply.
struct CloseCase
{
    const char *name;
    Source source;
    bool minimizeX;
    bool confirmExit;
    bool sessionEnded;
    Button answer;
    Action expected;
    bool asks;
};

// Test names carry the case's name; the value itself need not be printed.
void PrintTo(const CloseCase &c, std::ostream *os)
{
    *os << c.name;
}

class CloseRulesTest : public ::testing::TestWithParam<CloseCase>
{
};
}

TEST_P(CloseRulesTest, DecidesAndAsksOnlyWhenItMust)
{
    const CloseCase &c = GetParam();
    SharedState state;
    FakePrompts prompts;
    prompts.answers = {c.answer};
    state.prompts = &prompts;
    // The settings are written before the lifecycle is built, so it sees them on its first close.
    Write(state.store(), Keys::MinimizeX, c.minimizeX);
    Write(state.store(), Keys::ConfirmExit, c.confirmExit);
    WindowLifecycle lifecycle(state);
    // A session end turns every close into Close with no question, even where MinimizeX or
    // ConfirmExit would otherwise apply.
    if (c.sessionEnded)
        lifecycle.sessionEnding();

    EXPECT_EQ(lifecycle.closeRequested(c.source), c.expected);
    ASSERT_EQ(prompts.questions.size(), c.asks ? 1 : 0);
    if (c.asks) {
        EXPECT_EQ(prompts.questions[0], QStringLiteral("Are you sure you want to exit?"));
        EXPECT_EQ(prompts.offered[0], (QList<Button>{Button::Yes, Button::No}));
    }
}

// MinimizeX governs only the title bar: it beats ConfirmExit there, while a close from the program
// ignores it and may still ask.
INSTANTIATE_TEST_SUITE_P(
    Rules, CloseRulesTest,
    ::testing::Values(
        CloseCase{"TitleBarCloses", Source::WindowManager, false, false, false, Button::Yes, Action::Close, false},
        CloseCase{"TitleBarMinimisesWithMinimizeX", Source::WindowManager, true, false, false, Button::Yes, Action::Minimise, false},
        CloseCase{"MinimizeXWinsOverConfirmExit", Source::WindowManager, true, true, false, Button::No, Action::Minimise, false},
        CloseCase{"TrayExitClosesDespiteMinimizeX", Source::Program, true, false, false, Button::Yes, Action::Close, false},
        CloseCase{"TrayExitAsksYes", Source::Program, false, true, false, Button::Yes, Action::Close, true},
        CloseCase{"TrayExitAsksNo", Source::Program, false, true, false, Button::No, Action::Stay, true},
        CloseCase{"TitleBarAsksNo", Source::WindowManager, false, true, false, Button::No, Action::Stay, true},
        CloseCase{"SessionEndSkipsTheQuestion", Source::Program, false, true, true, Button::No, Action::Close, false},
        CloseCase{"SessionEndSkipsMinimising", Source::WindowManager, true, true, true, Button::No, Action::Close, false}),
    [](const ::testing::TestParamInfo<CloseCase> &info) { return std::string(info.param.name); });

// The title bar's first close, while "MinimizeX" was never set: the person chooses once, and the answer
// is the setting from then on (saved at once); Cancel keeps the window and asks again next time.
TEST(FirstClose, AsksOnceWhetherToKeepRunningAndStoresTheAnswer)
{
    struct Case
    {
        const char *name;
        bool tray;
        bool confirmExit;
        QList<Button> answers;
        Action first;
        const char *stored; // "MinimizeX" afterwards in the settings file; nullptr: not written
        Action second;      // the next title-bar close
        int questions;      // over both closes
    };
    const Case cases[] = {
        {"yes keeps running", true, false, {Button::Yes}, Action::Minimise, "1", Action::Minimise, 1},
        {"no quits", true, false, {Button::No}, Action::Close, "0", Action::Close, 1},
        {"no, then the exit question", true, true, {Button::No, Button::No, Button::Yes}, Action::Stay, "0",
         Action::Close, 3},
        {"cancel stays and asks again", true, false, {Button::Cancel, Button::Yes}, Action::Stay, nullptr,
         Action::Minimise, 2},
        {"no tray, nothing to keep running in", false, false, {}, Action::Close, nullptr, Action::Close, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestState t;
        // Removing the key, rather than writing false, is what makes this the first close.
        t.state.settings->removeKey(QLatin1String(Keys::MinimizeX.section), QLatin1String(Keys::MinimizeX.key));
        Write(t.settings(), Keys::ConfirmExit, c.confirmExit);
        t.prompts.answers = c.answers;
        // The callback tells the lifecycle whether a tray exists; without one the question is
        // skipped and the window closes.
        const WindowLifecycle lifecycle(t.state, [&c] { return c.tray; });

        EXPECT_EQ(lifecycle.closeRequested(Source::WindowManager), c.first);
        // A fresh store loaded from the settings file proves the answer was saved to disk at once,
        // not only held in memory.
        SettingsStore saved;
        LoadSettings(saved, t.folders().settings);
        EXPECT_EQ(saved.hasKey(QLatin1String(Keys::MinimizeX.section), QLatin1String(Keys::MinimizeX.key)),
                  c.stored != nullptr);
        if (c.stored) {
            EXPECT_EQ(Read(saved, Keys::MinimizeX), QLatin1String(c.stored) == QLatin1String("1"));
        }
        EXPECT_EQ(lifecycle.closeRequested(Source::WindowManager), c.second);
        EXPECT_EQ(t.prompts.questions.size(), c.questions);
        if (c.questions > 0) {
            EXPECT_EQ(t.prompts.questions[0],
                      QStringLiteral("Keep Hoardly running in the notification area when its window is closed?"));
            EXPECT_EQ(t.prompts.offered[0], (QList<Button>{Button::Yes, Button::No, Button::Cancel}));
        }
    }
}

// A close from the program closes without the keep-running question even though MinimizeX is unset
// and a tray exists.
TEST(FirstClose, TheTrayExitNeverAsksIt)
{
    TestState t;
    t.state.settings->removeKey(QLatin1String(Keys::MinimizeX.section), QLatin1String(Keys::MinimizeX.key));
    const WindowLifecycle lifecycle(t.state, [] { return true; });
    EXPECT_EQ(lifecycle.closeRequested(Source::Program), Action::Close);
    EXPECT_TRUE(t.prompts.questions.isEmpty());
}

// Even with ConfirmExit written earlier, once the settings are gone a close from the program
// closes without asking.
TEST(CloseRules, ClosesOnceTheSettingsAreGone)
{
    SharedState state;
    FakePrompts prompts;
    state.prompts = &prompts;
    Write(state.store(), Keys::ConfirmExit, true);
    state.settings.reset();
    EXPECT_EQ(WindowLifecycle(state).closeRequested(Source::Program), Action::Close);
    EXPECT_TRUE(prompts.questions.isEmpty());
}

TEST(CloseRules, MinimisingHidesOnlyIntoAnExistingTray)
{
    EXPECT_TRUE(WindowLifecycle::minimiseHidesWindow(true));
    EXPECT_FALSE(WindowLifecycle::minimiseHidesWindow(false));
}

// The tip is "Hoardly - " followed by the state, cut to 127 characters: 10 for the prefix and 117
// of the 300 letters.
TEST(TrayTip, NamesTheStateWithinTheTipLimit)
{
    EXPECT_EQ(TrayController::tipText(QStringLiteral("Active")), QStringLiteral("Hoardly - Active"));
    const QString tip = TrayController::tipText(QString(300, QLatin1Char('x')));
    EXPECT_EQ(tip.size(), 127);
    EXPECT_TRUE(tip.startsWith(QStringLiteral("Hoardly - xxx")));
}
