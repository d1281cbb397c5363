#include "FakeQuickAccessPlatform.h"
#include "TestState.h"

#include "core/settings/SettingsKeys.h"
#include "quickaccess/HotKeySetting.h"
#include "quickaccess/RegisterHotKey.h"
#include "settings/HotKeyBoxes.h"

#include <gtest/gtest.h>

namespace {
using M = Qt::KeyboardModifier;
}

// A combination pressed in the settings dialog becomes the boxes, or is refused with a reason.
TEST(HotKeyCombination, PressedKeysFillTheBoxesOrAreRefused)
{
    struct Case
    {
        const char *name;
        Qt::KeyboardModifiers modifiers;
        int key;
        const char *setting; // nullptr: refused
    };
    const Case cases[] = {
        {"ctrl alt letter", M::ControlModifier | M::AltModifier, Qt::Key_V, "CTRL+ALT+V"},
        {"super alone", M::MetaModifier, Qt::Key_V, "SUPER++V"},
        {"super and shift, boxes in a fixed order", M::MetaModifier | M::ShiftModifier, Qt::Key_F12, "SHIFT+SUPER+F12"},
        {"digit", M::ControlModifier, Qt::Key_7, "CTRL++7"},
        {"keypad is no modifier", M::AltModifier | M::KeypadModifier, Qt::Key_3, "ALT++3"},
        {"no modifier", M::NoModifier, Qt::Key_V, nullptr},
        {"keypad only", M::KeypadModifier, Qt::Key_V, nullptr},
        {"three modifiers", M::ControlModifier | M::AltModifier | M::ShiftModifier, Qt::Key_V, nullptr},
        {"key without a box entry", M::ControlModifier, Qt::Key_F13, nullptr},
        {"symbol", M::ControlModifier, Qt::Key_Exclam, nullptr},
        {"a modifier as key", M::ControlModifier, Qt::Key_Control, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString problem;
        const std::optional<HotKeyBoxes> boxes = HotKeyBoxes::fromCombination(c.modifiers, c.key, &problem);
        if (!c.setting) {
            EXPECT_FALSE(boxes.has_value());
            EXPECT_FALSE(problem.isEmpty());
            continue;
        }
        ASSERT_TRUE(boxes.has_value()) << problem.toStdString();
        EXPECT_EQ(boxes->toSetting(), QLatin1String(c.setting));
        // What the boxes show is what they would show after reading the setting back.
        EXPECT_EQ(HotKeyBoxes::fromSetting(boxes->toSetting()).toSetting(), boxes->toSetting());
    }
}

// Super travels from the dialog's boxes through the "HotKey" setting to the grab as the Meta modifier.
TEST(HotKeyCombination, SuperReachesTheGrabThroughTheSetting)
{
    struct Case
    {
        Qt::KeyboardModifiers pressed;
        int key;
    };
    const Case cases[] = {
        {M::MetaModifier, Qt::Key_V},
        {M::MetaModifier | M::AltModifier, Qt::Key_C},
        {M::ControlModifier | M::MetaModifier, Qt::Key_F5},
    };
    for (const Case &c : cases) {
        TestState t;
        QuickAccessLog log;
        FakeGlobalHotKey hotKey(log);
        const std::optional<HotKeyBoxes> boxes = HotKeyBoxes::fromCombination(c.pressed, c.key);
        ASSERT_TRUE(boxes.has_value());
        SCOPED_TRACE(boxes->toSetting().toStdString());
        Write(t.settings(), Keys::HotKey, boxes->toSetting());

        EXPECT_TRUE(RegisterHotKey(t.state, &hotKey));
        EXPECT_TRUE(hotKey.held);
        EXPECT_EQ(hotKey.modifiers, c.pressed);
        EXPECT_EQ(hotKey.key, c.key);
        EXPECT_EQ(ParseHotKey(boxes->toSetting()).modifiers, c.pressed);
    }
}

TEST(HotKeyCombination, SuperNamesTheFourthFlagAndSumsLikeTheOthers)
{
    EXPECT_EQ(ParseHotKey(QStringLiteral("SUPER+SHIFT+V")).modifiers, M::MetaModifier | M::ShiftModifier);
    // 8 + 8 is no flag the grab knows: nothing is held down with the key then.
    EXPECT_EQ(ParseHotKey(QStringLiteral("SUPER+SUPER+V")).modifiers, Qt::KeyboardModifiers());
    // The name is exact, as the others are.
    EXPECT_EQ(ParseHotKey(QStringLiteral("super+ALT+V")).modifiers, Qt::KeyboardModifiers(M::AltModifier));
}
