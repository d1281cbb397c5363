#include "app/DialogPrompts.h"
#include "app/MainWindow.h"

#include "core/SharedState.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
using Button = IPrompts::Button;
}

// A termination request (the session ends) while questions and dialogs are open, one inside the other:
// each returns as cancelled, innermost first, and nothing asked afterwards waits for a person.
TEST(DialogPrompts, ATerminationRequestClosesOpenDialogsAsCancelAndNothingWaitsAfterIt)
{
    SharedState state;
    DialogPrompts prompts(state);
    int innerResult = -2;
    bool innerReturned = false;
    QTimer::singleShot(50, [&] {
        // A handler's own dialog, opened while the question waits; the request comes while both are open.
        QTimer::singleShot(50, [&] {
            ASSERT_NE(QApplication::activeModalWidget(), nullptr);
            prompts.closeAllForTermination();
        });
        QDialog dialog;
        innerResult = dialog.exec();
        innerReturned = true;
    });
    const Button answer = prompts.ask(QStringLiteral("Delete the item?"), {Button::Yes, Button::No});
    EXPECT_TRUE(innerReturned);
    EXPECT_EQ(innerResult, QDialog::Rejected);
    EXPECT_EQ(answer, Button::No) << "a question nobody answered never deletes";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(prompts.closingForTermination());

    // From now on nothing opens: a box would keep the program from ending.
    bool opened = false;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget()) {
            opened = true;
            QApplication::activeModalWidget()->close();
        }
    });
    watcher.start(20);
    prompts.showMessage(QStringLiteral("Cannot write the settings file"));
    EXPECT_EQ(prompts.ask(QStringLiteral("Try again?"), {Button::Cancel, Button::Yes, Button::No}), Button::Cancel);
    EXPECT_EQ(prompts.ask(QStringLiteral("Replace?"), {Button::Yes, Button::No, Button::Cancel}), Button::Cancel);
    EXPECT_FALSE(prompts.showProgress(QStringLiteral("1 of 100")));
    EXPECT_FALSE(opened);
}

TEST(DialogPrompts, AQuestionClosedWithoutAButtonGetsTheSafeAnswer)
{
    const struct
    {
        QList<Button> buttons;
        Button expected;
    } cases[] = {
        {{Button::Yes, Button::No}, Button::No},
        {{Button::Yes, Button::No, Button::Cancel}, Button::Cancel},
        {{Button::Cancel, Button::Yes, Button::No}, Button::Cancel},
        {{Button::Ok}, Button::Ok},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DialogPrompts::unansweredChoice(c.buttons), c.expected);
}
