/*
 * Tests bug reporting: an error report keeps the program's state but none of a list of private
 * texts, error texts are scrubbed and shortened, stack traces are demangled, a crash report left
 * on disk is read, bounded and removed with care, a fatal signal in a child process writes an
 * owner-only report and still ends it, and the offer to report asks once and shows the last report
 * later from a timer.
 */
#include "FakePrompts.h"

#include "errors/BugReport.h"
#include "errors/BugReportOffer.h"
#include "errors/FatalSignals.h"
#include "errors/StackWalk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include <sys/stat.h>

namespace {

// The four values are the version, platform, Qt version and item count, as the expected
// "Version:", "Platform:", "Qt:" and "Items:" lines show.
ProgramState SomeState()
{
    return {QStringLiteral("1.7.1"), QStringLiteral("Debian GNU/Linux 12, x86_64"), QStringLiteral("6.4.2"), 42};
}

// What the person keeps in the program and must never leave it in a report.
const QStringList kPrivate = {
    QStringLiteral("ssh root@db.internal -p 2222"),
    QStringLiteral("Tax return 2026 final.pdf"),
    QStringLiteral("hunter2-correct-horse"),
    QStringLiteral("Dear Anna, the keys are under the mat"),
};

TEST(BugReportContents, CarriesTheProgramsStateAndNothingPrivate)
{
    // Each case puts private text in a different shape: after a colon, in quotes, inside a path,
    // as the whole text, bare, in a command line, in a web address or in a mail address.
    struct Case
    {
        const char *name;
        QString errorText;
    };
    const QList<Case> cases = {
        {"item text after a colon", QStringLiteral("Cannot store the item: Dear Anna, the keys are under the mat")},
        {"file name in quotes", QStringLiteral("Cannot open \"Tax return 2026 final.pdf\" for reading")},
        {"file name with its folder", QStringLiteral("Cannot open /home/anna/Tax return 2026 final.pdf now")},
        {"secret in single quotes", QStringLiteral("Login failed for 'hunter2-correct-horse'")},
        {"the item text alone", QStringLiteral("Dear Anna, the keys are under the mat")},
        {"known text without any marks", QStringLiteral("bad value hunter2-correct-horse in field")},
        {"command line with address", QStringLiteral("Unexpected ssh root@db.internal -p 2222")},
        {"web address", QStringLiteral("Fetch failed https://example.org/private?token=abc")},
        {"mail address", QStringLiteral("Mail to anna@example.org failed")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString report = ErrorReport(SomeState(), QStringLiteral("std::runtime_error"),
                                           ScrubErrorText(c.errorText, kPrivate),
                                           QStringLiteral("ItemListView, event 2"), QStringLiteral("#0 0x1 main+0x2\n"));
        // Besides the listed texts, pieces only the scrubbing itself can remove are checked
        // case-insensitively, such as a query token and the start of a file name.
        for (const QString &secret : kPrivate + QStringList{QStringLiteral("anna"), QStringLiteral("token=abc"),
                                                               QStringLiteral("Tax return")})
            EXPECT_FALSE(report.contains(secret, Qt::CaseInsensitive)) << qPrintable(secret) << "\n" << qPrintable(report);
        // The state fields, error type, place and trace must all survive the scrubbing.
        for (const QString &kept : {QStringLiteral("Version: 1.7.1"), QStringLiteral("Qt: 6.4.2"),
                                    QStringLiteral("Platform: Debian GNU/Linux 12, x86_64"), QStringLiteral("Items: 42"),
                                    QStringLiteral("Error: std::runtime_error"), QStringLiteral("In: ItemListView, event 2"),
                                    QStringLiteral("Stack trace:\n#0 0x1 main+0x2")})
            EXPECT_TRUE(report.contains(kept)) << qPrintable(kept) << "\n" << qPrintable(report);
    }
}

TEST(BugReportContents, KeepsTheHarmlessPartOfAnErrorText)
{
    EXPECT_EQ(ScrubErrorText(QStringLiteral("std::bad_alloc"), {}), QStringLiteral("std::bad_alloc"));
    // Text after a colon is replaced by an ellipsis, so the path never reaches the report.
    EXPECT_EQ(ScrubErrorText(QStringLiteral("Cannot write the file: /a/b"), {}), QStringLiteral("Cannot write the file…"));
    // A 5000-character text comes back with at most 201 characters.
    EXPECT_LE(ScrubErrorText(QString(5000, QLatin1Char('x')), {}).size(), 201);
    // Blank entries in the list of private texts do not cut every space.
    EXPECT_EQ(ScrubErrorText(QStringLiteral("index out of range"), {QString(), QStringLiteral(" ")}),
              QStringLiteral("index out of range"));
}

TEST(StackTrace, NamesTheCallingFunctionsDemangled)
{
    const QString trace = CurrentStackTrace();
    // The test body must appear under its demangled name, while the trace function's own frame is
    // left out.
    EXPECT_TRUE(trace.contains(QStringLiteral("StackTrace_NamesTheCallingFunctionsDemangled_Test::TestBody()"))) << qPrintable(trace);
    EXPECT_FALSE(trace.contains(QStringLiteral("CurrentStackTrace"))) << qPrintable(trace);
    EXPECT_EQ(ReadableTrace(QStringLiteral("#0 0x00 _ZN16QCoreApplication4execEv+0x98\n#1 0x01 ??\n")),
              QStringLiteral("#0 0x00 QCoreApplication::exec()+0x98\n#1 0x01 ??\n"));
}

// Each test gets a fresh temporary folder; path() is where the program looks for a crash report in
// it.
class LeftCrashReport : public ::testing::Test
{
protected:
    QString path() const { return CrashReportPath(m_dir.path()); }
    void write(const QByteArray &bytes)
    {
        QFile file(path());
        // An assertion failure here returns from write() only, so the test goes on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QTemporaryDir m_dir;
};

TEST_F(LeftCrashReport, IsReadWithItsTimeAsADateAndItsNamesDemangled)
{
    EXPECT_FALSE(CrashReportWaiting(m_dir.path()));
    EXPECT_FALSE(ReadCrashReport(m_dir.path()).has_value());
    // 86400 seconds after the epoch is exactly one day, so the read report shows midnight of the
    // day after the epoch in UTC.
    write("Hoardly bug report\nTime: @86400\nStack trace:\n#0 0x1 _ZN10QEventLoop4execE6QFlagsINS_17ProcessEventsFlagEE+0x2aa\n");
    EXPECT_TRUE(CrashReportWaiting(m_dir.path()));
    const auto text = ReadCrashReport(m_dir.path());
    ASSERT_TRUE(text.has_value());
    EXPECT_TRUE(text->contains(QStringLiteral("Time: 1970-01-02T00:00:00Z"))) << qPrintable(*text);
    EXPECT_TRUE(text->contains(QStringLiteral("QEventLoop::exec(QFlags<QEventLoop::ProcessEventsFlag>)+0x2aa")));
    RemoveCrashReport(m_dir.path());
    EXPECT_FALSE(CrashReportWaiting(m_dir.path()));
}

TEST_F(LeftCrashReport, HugeOrDamagedOrLinkedReportsAreHandledSafely)
{
    // Two megabytes of bytes that are not valid UTF-8; reading still yields text, cut to at most
    // 256 KiB.
    write(QByteArray(2 * 1024 * 1024, '\xff'));
    const auto huge = ReadCrashReport(m_dir.path());
    ASSERT_TRUE(huge.has_value());
    EXPECT_LE(huge->size(), 256 * 1024);
    RemoveCrashReport(m_dir.path());

    // A link in place of the report is neither read nor followed when removed.
    const QString target = m_dir.filePath(QStringLiteral("elsewhere.txt"));
    QFile t(target);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("private");
    t.close();
    // The report's path becomes a symbolic link to a file with other content.
    ASSERT_TRUE(QFile::link(target, path()));
    EXPECT_FALSE(ReadCrashReport(m_dir.path()).has_value());
    RemoveCrashReport(m_dir.path());
    // Removing the link must leave its target in place.
    EXPECT_TRUE(QFile::exists(target));

    // A folder by that name.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QString::fromLatin1(kCrashReportFileName)));
    EXPECT_FALSE(ReadCrashReport(m_dir.path()).has_value());
}

// --- the fatal-signal handler, in a child process that really dies

[[gnu::noinline]] void FaultyFunctionForTheTrace(int sig)
{
    // Each branch brings on its signal another way: a write through a null pointer, abort, or
    // raise for the rest.
    if (sig == SIGSEGV) {
        // Both volatiles keep the write from being optimized away, so the fault happens.
        volatile int *volatile nowhere = nullptr;
        *nowhere = 1;
    }
    else if (sig == SIGABRT)
        std::abort();
    else
        std::raise(sig);
    asm volatile("" ::: "memory"); // not a tail call: the function stays on the stack
}

// Runs in the death test's child: installs the handler with the fixed header, a folder and an item
// count of 7, then faults from a named function the trace can show.
[[gnu::noinline]] void CrashWithReport(const QString &folder, int sig)
{
    InstallFatalSignalHandler(ReportHeader(SomeState()));
    SetCrashReportFolder(folder);
    SetCrashReportItemCount(7);
    FaultyFunctionForTheTrace(sig);
}

TEST(FatalSignalReport, IsWrittenOwnerOnlyWithATraceAndTheSignalStillEndsTheProcess)
{
    const QList<QPair<int, const char *>> signals_ = {
        {SIGSEGV, "SIGSEGV"}, {SIGABRT, "SIGABRT"}, {SIGFPE, "SIGFPE"}, {SIGBUS, "SIGBUS"}, {SIGILL, "SIGILL"}};
    for (const auto &[sig, name] : signals_) {
        SCOPED_TRACE(name);
        // A fresh folder per signal, so each report is checked on its own.
        QTemporaryDir dir;
        // Under a loose umask too the report is the owner's alone.
        const mode_t before = ::umask(0);
        // The child must die by the very signal it raised, even after the handler has written the
        // report.
        EXPECT_EXIT(CrashWithReport(dir.path(), sig), ::testing::KilledBySignal(sig), "");
        ::umask(before);
        const QString path = CrashReportPath(dir.path());
        struct stat info{};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        // No file with a .part suffix is left beside the report.
        EXPECT_FALSE(QFile::exists(path + QStringLiteral(".part")));
        const auto text = ReadCrashReport(dir.path());
        ASSERT_TRUE(text.has_value());
        for (const QString &expected : {QStringLiteral("Version: 1.7.1"), QStringLiteral("Qt: 6.4.2"),
                                        QStringLiteral("Items: 7"), QStringLiteral("Signal: %1").arg(QLatin1String(name)),
                                        QStringLiteral("Stack trace:\n#0"), QStringLiteral("FaultyFunctionForTheTrace(int)")})
            EXPECT_TRUE(text->contains(expected)) << qPrintable(expected) << "\n" << qPrintable(*text);
        // The handler's own frames are left out, and no path (the user's name is in it) appears.
        EXPECT_FALSE(text->contains(QStringLiteral("OnFatalSignal"))) << qPrintable(*text);
        // The temporary folder's path must not appear in the text.
        EXPECT_FALSE(text->contains(dir.path())) << qPrintable(*text);
    }
}

TEST(FatalSignalReport, WithoutAFolderTheProcessStillEndsByItsSignal)
{
    // An empty folder still lets the signal end the process.
    EXPECT_EXIT(CrashWithReport(QString(), SIGSEGV), ::testing::KilledBySignal(SIGSEGV), "");
}

// --- the question and the window's timer

class Offer : public ::testing::Test
{
protected:
    FakePrompts prompts;
    QStringList shown;
    // The translator wraps text in brackets, so a question shows it passed through; the show
    // function records every report shown.
    BugReportOffer offer{prompts, [](const QString &text) { return QStringLiteral("[") + text + QStringLiteral("]"); },
                         [this](const QString &report) { shown << report; }};
};

TEST_F(Offer, NoLeavesNoTextAndNoWindow)
{
    prompts.answers = {IPrompts::Button::No};
    EXPECT_FALSE(offer.offer(QStringLiteral("report")));
    ASSERT_EQ(prompts.questions.size(), 1);
    // The question came through the bracketing translator.
    EXPECT_EQ(prompts.questions[0], QStringLiteral("[Oops, an error occured. Do you want to help us improve Hoardly]?"));
    EXPECT_EQ(prompts.offered[0], (QList<IPrompts::Button>{IPrompts::Button::Yes, IPrompts::Button::No}));
    EXPECT_TRUE(offer.bugText().isEmpty());
    EXPECT_FALSE(offer.windowPending());
    // Waiting past the window delay proves no window turns up later.
    QTest::qWait(BugReportOffer::kWindowDelayMs + 50);
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(Offer, YesShowsTheReportOnceFromTheTimerThenForgetsIt)
{
    prompts.answers = {IPrompts::Button::Yes};
    EXPECT_TRUE(offer.offer(QStringLiteral("report")));
    EXPECT_EQ(offer.bugText(), QStringLiteral("report"));
    // The window comes only from the timer, never from inside offer().
    EXPECT_TRUE(shown.isEmpty()); // not from inside the failed handler
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 2000));
    EXPECT_EQ(shown, QStringList{QStringLiteral("report")});
    // Once shown, the report text is forgotten.
    EXPECT_TRUE(offer.bugText().isEmpty());
}

TEST_F(Offer, ErrorsWhileAskingAreNotAskedAgainAndTheLastIsKept)
{
    prompts.answers = {IPrompts::Button::Yes};
    // Errors raised while the question is open only replace the pending report, so one question is
    // asked and "third" is what gets shown.
    prompts.onQuestion = [this](const QString &) {
        offer.offer(QStringLiteral("second"));
        offer.offer(QStringLiteral("third"));
    };
    offer.offer(QStringLiteral("first"));
    EXPECT_EQ(prompts.questions.size(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 2000));
    // A second wait past the delay checks that nothing else is shown.
    QTest::qWait(BugReportOffer::kWindowDelayMs + 50);
    EXPECT_EQ(shown, QStringList{QStringLiteral("third")});
}

TEST_F(Offer, TwoErrorsBeforeTheTimerShowTheLastReportOnly)
{
    // Both errors arrive before the timer fires, so the window shows once, with the second report.
    prompts.answers = {IPrompts::Button::Yes, IPrompts::Button::Yes};
    offer.offer(QStringLiteral("first"));
    offer.offer(QStringLiteral("second"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 2000));
    QTest::qWait(BugReportOffer::kWindowDelayMs + 50);
    EXPECT_EQ(shown, QStringList{QStringLiteral("second")});
}

} // namespace
