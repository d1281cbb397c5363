// Runs under the program's own application object, which catches errors that escape event handlers.
#include "TestState.h"

#include "app/BugReports.h"
#include "app/ReportingApplication.h"
#include "errors/BugReportOffer.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A button whose press handler fails.
class FailingButton final : public QPushButton
{
public:
    // The message thrown on a press; the bug-report test swaps in text that holds item contents.
    QString failure = QStringLiteral("pressed wrong");

protected:
    // Throws inside event delivery, so the exception passes through the application object's
    // notify, as the trace check below expects.
    void mousePressEvent(QMouseEvent *) override { throw std::runtime_error(failure.toStdString()); }
};

class EscapedErrors : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Records each escaped error and the thread the handler ran on. TearDown clears the
        // handler, so no handler outlives the lists this lambda writes into.
        app()->setErrorHandler([this](const EscapedError &error) {
            errors << error;
            threads << QThread::currentThread();
        });
    }
    void TearDown() override { app()->setErrorHandler(nullptr); }
    // The cast holds because main builds a ReportingApplication before any test runs.
    static ReportingApplication *app() { return static_cast<ReportingApplication *>(qApp); }

    QList<EscapedError> errors;
    QList<QThread *> threads;
};

TEST_F(EscapedErrors, AreCaughtAtOnePlaceAndTheProgramGoesOn)
{
    FailingButton button;
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    // Only the press handler throws, so a whole click adds exactly one error.
    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].type, QStringLiteral("std::runtime_error"));
    EXPECT_EQ(errors[0].text, QStringLiteral("pressed wrong"));
    // The location starts with the receiver's class name, then the event's type number.
    EXPECT_TRUE(errors[0].where.startsWith(QStringLiteral("QPushButton, event 2"))) << qPrintable(errors[0].where);
    EXPECT_TRUE(errors[0].trace.contains(QStringLiteral("ReportingApplication::notify"))) << qPrintable(errors[0].trace);

    // The loop keeps running: a timer still fires, and a timer whose slot throws something else is caught too.
    bool fired = false;
    // The zero-delay timer fires first and throws a non-standard type. The 10 ms timer then proves
    // the loop survived it.
    QTimer::singleShot(0, [] { throw 42; });
    QTimer::singleShot(10, [&] { fired = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return fired; }, 2000));
    // Two in all: the throwing lambda adds one and the flag-setting timer none.
    ASSERT_EQ(errors.size(), 2);
    EXPECT_EQ(errors[1].type, QStringLiteral("int"));
    EXPECT_TRUE(button.isVisible());
}

TEST_F(EscapedErrors, FromAnotherThreadReachTheHandlerOnTheGuiThread)
{
    QThread worker;
    worker.start();
    QObject inWorker;
    inWorker.moveToThread(&worker);
    // The queued call runs in the worker's event loop, so the throw happens off the GUI thread.
    QMetaObject::invokeMethod(&inWorker, [] { throw std::logic_error("worker"); }, Qt::QueuedConnection);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !errors.isEmpty(); }, 2000));
    // The worker is stopped before the assertions, so a failed assertion never destroys a running
    // QThread.
    worker.quit();
    worker.wait();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].type, QStringLiteral("std::logic_error"));
    EXPECT_EQ(threads[0], QThread::currentThread());
}

TEST(BugReportsOfEscapedErrors, AskOnceAndKeepNoItemTextInTheReport)
{
    TestState test;
    // Two items whose captions and contents must not reach the report; the second's content holds
    // the number searched for below.
    test.addRecord(QStringLiteral("Holiday photos.zip"), 3, QDateTime::currentDateTime(), false,
                   QStringLiteral("Holiday photos.zip"));
    test.addRecord(QStringLiteral("my bank pin"), 0, QDateTime::currentDateTime(), false,
                   QStringLiteral("my bank pin is 4711"));
    BugReports reports(test.state, test.prompts);

    FailingButton button;
    // The message embeds both items' texts; the report may keep its first words but none of the
    // item text.
    button.failure = QStringLiteral("Cannot store my bank pin is 4711 next to Holiday photos.zip");
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));

    // Declining asks the single question once and leaves neither report text nor a pending window.
    test.prompts.answers = {IPrompts::Button::No};
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(test.prompts.questions,
              QStringList{QStringLiteral("Oops, an error occured. Do you want to help us improve Hoardly?")});
    EXPECT_TRUE(reports.offer().bugText().isEmpty());
    EXPECT_FALSE(reports.offer().windowPending());

    // A second failure answered Yes fills the report and leaves its window pending.
    test.prompts.answers = {IPrompts::Button::Yes};
    QTest::mouseClick(&button, Qt::LeftButton);
    const QString report = reports.offer().bugText();
    EXPECT_TRUE(reports.offer().windowPending());
    for (const QString &kept : {QStringLiteral("Version: 1.7.1"), QStringLiteral("Items: 2"),
                                QStringLiteral("Error: std::runtime_error: Cannot store"), QStringLiteral("Stack trace:")})
        EXPECT_TRUE(report.contains(kept)) << qPrintable(kept) << "\n" << qPrintable(report);
    // The frames' addresses are random hex digits and may hold "4711" by chance: only the text is looked at.
    const QString text = QString(report).remove(QRegularExpression(QStringLiteral("0x[0-9a-fA-F]+")));
    for (const QString &secret : {QStringLiteral("4711"), QStringLiteral("bank"), QStringLiteral("Holiday")})
        EXPECT_FALSE(text.contains(secret)) << qPrintable(secret) << "\n" << qPrintable(report);
}

} // namespace

int main(int argc, char **argv)
{
    // Without a display, Qt's offscreen platform lets the widgets be shown and clicked; a platform
    // already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Must exist before any test makes widgets or calls app().
    ReportingApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
