// The two toolbar buttons that add items: a screen area (picker, crop, store, copy back) and typed text.
#include "FakeClipboard.h"
#include "TestState.h"

#include "app/CaptureForm.h"
#include "app/ScreenCaptureItem.h"
#include "app/TypedTextItem.h"
#include "capture/ItemIcons.h"

#include <QMimeData>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
// The fake screen is 400x300 and white, with a 100x100 block at (50,100): red where x < 100 and
// blue to the right. The two steps log their order in events and return the screen and the area
// each test sets.
class ScreenCaptureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetItemIcons(t.state);
        t.state.clipboard = &clipboard;
        screen = QImage(400, 300, QImage::Format_RGB32);
        screen.fill(Qt::white);
        for (int y = 100; y < 200; ++y)
            for (int x = 50; x < 150; ++x)
                screen.setPixelColor(x, y, x < 100 ? QColor(200, 20, 20) : QColor(20, 20, 200));
        steps.grabScreen = [this] {
            events << "grab";
            return screen;
        };
        steps.pickArea = [this](const QImage &picture) {
            events << "pick";
            EXPECT_EQ(picture, screen);
            return area;
        };
    }
    int imageItems() { return t.table().storedCount(); }

    TestState t;
    FakeClipboard clipboard;
    QImage screen;
    std::optional<QRect> area;
    QStringList events;
    ScreenCaptureSteps steps;
};

TEST_F(ScreenCaptureTest, TheAreaIsStoredAndCopiedBackAndAnEqualAreaAddsNothing)
{
    // The area is exactly the coloured block, so stored pixel (10,50) maps to screen (60,150),
    // which is red, and (90,50) maps to (140,150), which is blue.
    area = QRect(50, 100, 100, 100);
    ASSERT_TRUE(AddScreenCaptureItem(t.state, steps));
    // The screen is frozen before the message shows; then the picker runs.
    EXPECT_EQ(events, QStringList({"grab", "pick"}));
    ASSERT_EQ(t.prompts.messages.size(), 1);
    EXPECT_EQ(t.prompts.messages[0], QStringLiteral("Click \"OK\" to start. 1) Drag the mouse to define the borders or "
                                                    "2) Press the \"ESC\" key to cancel."));
    ASSERT_EQ(imageItems(), 1);
    const QImage stored(t.folders().working + t.captured().text(fCaption));
    ASSERT_EQ(stored.size(), QSize(100, 100));
    // The colours only need to be within 12 of 200, which leaves room for small drift in the
    // stored file.
    EXPECT_LT(qAbs(stored.pixelColor(10, 50).red() - 200), 12);
    EXPECT_LT(qAbs(stored.pixelColor(90, 50).blue() - 200), 12);
    ASSERT_EQ(clipboard.writes, 1);
    EXPECT_TRUE(clipboard.written->hasImage() || clipboard.written->hasUrls());
    EXPECT_TRUE(t.state.ownClipboardWrite.pending());

    // Clears the own-write mark as the watcher's pass would. Capturing the same area again then
    // adds no item, but it still copies to the clipboard (writes goes to 2).
    t.state.ownClipboardWrite.watcherPassDone();
    ASSERT_TRUE(AddScreenCaptureItem(t.state, steps));
    EXPECT_EQ(imageItems(), 1);
    EXPECT_EQ(clipboard.writes, 2);
}

TEST_F(ScreenCaptureTest, CancelledOrEmptyAreasStoreNothingAndLeaveTheClipboard)
{
    // Four ways to cancel: no area, zero width, zero height, and a rectangle entirely outside the
    // 400x300 screen.
    for (const std::optional<QRect> &cancelled :
         {std::optional<QRect>(), std::optional<QRect>(QRect(60, 60, 0, 40)), std::optional<QRect>(QRect(60, 60, 40, 0)),
          std::optional<QRect>(QRect(500, 500, 10, 10))}) {
        area = cancelled;
        EXPECT_FALSE(AddScreenCaptureItem(t.state, steps));
    }
    EXPECT_EQ(imageItems(), 0);
    EXPECT_EQ(clipboard.writes, 0);
}

TEST(CaptureFormTest, RectanglesAreTheSameWhicheverWayTheyAreDragged)
{
    // Any two opposite corners give the same rectangle: (10,20) and (110,70) give width 100 and
    // height 50.
    const QRect forward = CaptureForm::normalisedRect({10, 20}, {110, 70});
    EXPECT_EQ(forward, QRect(10, 20, 100, 50));
    EXPECT_EQ(CaptureForm::normalisedRect({110, 70}, {10, 20}), forward);
    EXPECT_EQ(CaptureForm::normalisedRect({110, 20}, {10, 70}), forward);
    EXPECT_EQ(CaptureForm::normalisedRect({30, 30}, {30, 30}).size(), QSize(0, 0));
}

TEST(CaptureFormTest, ADragEndsThePickerAndEscCancelsIt)
{
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(Qt::green);
    std::optional<QRect> dragged;
    // Execute blocks in a modal loop, so the input is queued with singleShot to run inside that
    // loop.
    QTimer::singleShot(0, [] {
        auto *form = qobject_cast<CaptureForm *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        // The right-button press is ignored, so the drag starts at (120,90). Releasing at (20,10)
        // gives QRect(20,10,100,80): 120 - 20 = 100 and 90 - 10 = 80. The move in between does not
        // change the result.
        QTest::mousePress(form, Qt::RightButton, {}, QPoint(5, 5)); // other buttons are ignored
        QTest::mousePress(form, Qt::LeftButton, {}, QPoint(120, 90));
        QMouseEvent move(QEvent::MouseMove, QPointF(40, 30), form->mapToGlobal(QPointF(40, 30)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form, &move);
        QTest::mouseRelease(form, Qt::LeftButton, {}, QPoint(20, 10));
    });
    dragged = CaptureForm::Execute(picture);
    ASSERT_TRUE(dragged.has_value());
    EXPECT_EQ(*dragged, QRect(20, 10, 100, 80));

    QTimer::singleShot(0, [] {
        auto *form = qobject_cast<CaptureForm *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        QTest::keyClick(form, Qt::Key_Escape);
    });
    EXPECT_FALSE(CaptureForm::Execute(picture).has_value());
}

class TypedTextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        t.state.clipboard = &clipboard;
        // The editor starts read-only and shows a preview, which begin() is expected to clear and
        // unlock.
        editor.setReadOnly(true);
        editor.setPlainText(QStringLiteral("the previewed item"));
    }
    TestState t;
    FakeClipboard clipboard;
    QTextEdit editor;
    // Declared after t and editor because members are initialised in declaration order and typed
    // takes both by reference.
    TypedTextItem typed{t.state, editor};
};

TEST_F(TypedTextTest, TheTrimmedTextGoesOnTheClipboardAsRichAndPlainText)
{
    typed.begin();
    EXPECT_FALSE(editor.isReadOnly());
    EXPECT_TRUE(editor.toPlainText().isEmpty());
    EXPECT_EQ(t.prompts.statusTexts.value(0), QStringLiteral("Press the button again when done, to save the changes"));
    QTest::keyClicks(&editor, QStringLiteral("  hello "));
    // The Return key adds a trailing newline, which the trimming removes.
    QTest::keyClick(&editor, Qt::Key_Return);
    EXPECT_EQ(typed.finish(), TypedTextItem::Finish::Copied);
    EXPECT_TRUE(editor.isReadOnly());
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("hello"));
    EXPECT_EQ(t.prompts.statusTexts.value(1), QString());
    ASSERT_EQ(clipboard.writes, 1);
    EXPECT_EQ(clipboard.written->text(), QStringLiteral("hello"));
    EXPECT_TRUE(clipboard.written->data(QStringLiteral("text/rtf")).contains("hello"));
    EXPECT_FALSE(clipboard.written->hasHtml()); // rich text, not HTML: the watcher stores a rich-text item
    EXPECT_FALSE(t.state.ownClipboardWrite.pending());       // stored by the watcher like any copy
}

TEST_F(TypedTextTest, NothingTypedOrNotTypingStoresNothing)
{
    typed.begin();
    QTest::keyClicks(&editor, QStringLiteral("abandoned"));
    // Cancelling restores read-only and clears the status text without touching the clipboard.
    typed.cancel();
    EXPECT_TRUE(editor.isReadOnly());
    EXPECT_EQ(t.prompts.statusTexts.last(), QString());

    // After cancel there is no typing in progress, so finish reports NotTyping.
    EXPECT_EQ(typed.finish(), TypedTextItem::Finish::NotTyping);
    typed.begin();
    QTest::keyClicks(&editor, QStringLiteral(" \t "));
    QTest::keyClick(&editor, Qt::Key_Return);
    // Input that is only whitespace trims to nothing, so finish reports Empty and nothing is
    // written.
    EXPECT_EQ(typed.finish(), TypedTextItem::Finish::Empty);
    EXPECT_EQ(clipboard.writes, 0);
    // Leading and trailing CR, LF, tab and spaces are removed, while the inner space is kept.
    EXPECT_EQ(TypedTextItem::trimmedText(QStringLiteral("\r\n  a b\t\n")), QStringLiteral("a b"));
}
} // namespace
