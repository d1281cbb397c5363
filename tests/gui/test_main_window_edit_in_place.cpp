// Work in the background while an item is edited in place in the preview: a capture asks the views to show
// its new item and a limits pass deletes old items, but the list keeps its current item, the edit goes on
// with what was typed, and the keyboard stays in the editor.
#include "MainWindowFixture.h"

#include "core/repository/Limits.h"
#include "core/settings/SettingsKeys.h"
#include "preview/view/PreviewTextViewer.h"

#include <QApplication>
#include <QToolButton>

#include <functional>

class MainWindowEditInPlaceTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        const QDateTime now = QDateTime::currentDateTime();
        std::vector<ItemRecord> items;
        int minutesAgo = 3;
        for (const char *text : {"oldest", "edited", "newest"})
            items.push_back(textItem(QString::fromLatin1(text), QString::fromLatin1(text) + QStringLiteral("\r\n"),
                                     now.addSecs(-60 * minutesAgo--)));
        ASSERT_NO_FATAL_FAILURE(startWith(std::move(items)));
        editButton = frm->findChild<QToolButton *>("m_editOpenButton");
        viewer = frm->findChild<PreviewTextViewer *>();
        ASSERT_NE(editButton, nullptr);
        ASSERT_NE(viewer, nullptr);
    }
    // Makes the item current, starts editing it and types text over its content.
    void startEditing(int id, const QString &text)
    {
        app->shared().items.requestShowItem(id);
        ASSERT_EQ(list->currentItemId(), id);
        editButton->click();
        ASSERT_TRUE(editButton->isChecked());
        ASSERT_FALSE(viewer->isReadOnly());
        viewer->setFocus();
        viewer->selectAll();
        QTest::keyClicks(viewer, text);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == viewer; }));
    }

    QToolButton *editButton = nullptr;
    PreviewTextViewer *viewer = nullptr;
};

TEST_F(MainWindowEditInPlaceTest, ACaptureOrALimitsPassLeavesTheEditAndTheFocusAlone)
{
    SharedState &state = app->shared();
    const int edited = 2;
    struct Case
    {
        const char *what;
        std::function<void()> work;
        int itemsAfter;
    };
    const Case cases[] = {
        {"a capture", [&] { clip->setText("copied while editing"); }, 4},
        {"a limits pass", [&] { // room for one more of at most 4: the oldest goes
             Write(state.store(), Keys::LimitItems, 4);
             EnforceLimits(state);
         }, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(startEditing(edited, QStringLiteral("half typed")));
        c.work();
        // The watcher's queued pass, then the views' follow-up.
        EXPECT_TRUE(QTest::qWaitFor([&] { return state.items.storedCount() == c.itemsAfter; }))
            << "the background work was done";
        QTest::qWait(50);
        EXPECT_TRUE(editButton->isChecked());
        EXPECT_FALSE(viewer->isReadOnly());
        EXPECT_EQ(viewer->toPlainText(), QStringLiteral("half typed"));
        EXPECT_EQ(list->currentItemId(), edited);
        EXPECT_EQ(QApplication::focusWidget(), viewer);
        // The edit ends as it would have without the interruption: saved to the edited item.
        editButton->click();
        EXPECT_FALSE(editButton->isChecked());
        EXPECT_EQ(state.items.record(edited)->values[fTheContent].toString(), QStringLiteral("half typed\r\n"));
        state.items.updateItem(edited, {{fTheContent, QStringLiteral("edited\r\n")}});
    }
}
