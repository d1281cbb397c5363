#include "app/TrayController.h"
#include "app/WindowLifecycle.h"
#include "core/SharedState.h"
#include "core/settings/SettingsKeys.h"

#include <gtest/gtest.h>

namespace {
using Source = WindowLifecycle::CloseSource;
using Action = WindowLifecycle::CloseAction;
using Button = IUserInterface::Button;

// Answers every question with a scripted button and records what was asked.
class ScriptedUi final : public IUserInterface
{
public:
    Button answer = Button::Yes;
    QStringList questions;
    QList<QList<Button>> offered;

    Button ask(const QString &text, const QList<Button> &buttons) override
    {
        questions << text;
        offered << buttons;
        return answer;
    }
    void showMessage(const QString &) override {}
    void setStatusText(const QString &) override {}
    void showAlert(const QString &, const QString &, int) override {}
    void closeAlerts() override {}
    void setBusyCursor(bool) override {}
    void processEvents() override {}
};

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
    ScriptedUi ui;
    ui.answer = c.answer;
    state.ui = &ui;
    Write(state.store(), Keys::MinimizeX, c.minimizeX);
    Write(state.store(), Keys::ConfirmExit, c.confirmExit);
    WindowLifecycle lifecycle(state);
    if (c.sessionEnded)
        lifecycle.sessionEnding();

    EXPECT_EQ(lifecycle.closeRequested(c.source), c.expected);
    ASSERT_EQ(ui.questions.size(), c.asks ? 1 : 0);
    if (c.asks) {
        EXPECT_EQ(ui.questions[0], QStringLiteral("Are you sure you want to exit?"));
        EXPECT_EQ(ui.offered[0], (QList<Button>{Button::Yes, Button::No}));
    }
}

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

TEST(CloseRules, ClosesOnceTheSettingsAreGone)
{
    SharedState state;
    ScriptedUi ui;
    state.ui = &ui;
    Write(state.store(), Keys::ConfirmExit, true);
    state.settings.reset();
    EXPECT_EQ(WindowLifecycle(state).closeRequested(Source::Program), Action::Close);
    EXPECT_TRUE(ui.questions.isEmpty());
}

TEST(CloseRules, MinimisingHidesOnlyIntoAnExistingTray)
{
    EXPECT_TRUE(WindowLifecycle::minimiseHidesWindow(true));
    EXPECT_FALSE(WindowLifecycle::minimiseHidesWindow(false));
}

TEST(TrayTip, NamesTheStateWithinTheTipLimit)
{
    EXPECT_EQ(TrayController::tipText(QStringLiteral("Active")), QStringLiteral("Hoardly - Active"));
    const QString tip = TrayController::tipText(QString(300, QLatin1Char('x')));
    EXPECT_EQ(tip.size(), 127);
    EXPECT_TRUE(tip.startsWith(QStringLiteral("Hoardly - xxx")));
}
