/*
 * Checks that the bug report window shows its report read-only and unwrapped. The first click
 * copies the report to the clipboard, puts the cursor back at the start and changes the status
 * line. Later clicks leave the clipboard as it is.
 */
#include "app/BugReportWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString kReport = QStringLiteral("Hoardly bug report\nVersion: 1.7.1\nStack trace:\n#0 0x1 main+0x2\n");

// Passed to the window as its text function; the brackets show which part of the status line went
// through it, and that the address stays outside.
QString Tagged(const QString &text)
{
    return QStringLiteral("<") + text + QStringLiteral(">");
}

TEST(BugReportWindow, ShowsTheReportReadOnlyAndCopiesItOnTheFirstClickOnly)
{
    BugReportWindow window(kReport, QStringLiteral("help@example.org"), Tagged);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Bug Report"));
    QPlainTextEdit *box = window.reportBox();
    EXPECT_TRUE(box->isReadOnly());
    EXPECT_EQ(box->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(box->toPlainText(), kReport);
    EXPECT_EQ(window.statusText(),
              QStringLiteral("<Click above to copy the bug report to the clipboard and send it to> help@example.org"));

    QApplication::clipboard()->setText(QStringLiteral("before"));
    // The click goes to the viewport, where mouse events of the plain text box arrive.
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(QApplication::clipboard()->text(), kReport);
    EXPECT_TRUE(window.copied());
    // After copying, the cursor is at the start with nothing selected.
    EXPECT_EQ(box->textCursor().position(), 0);
    EXPECT_FALSE(box->textCursor().hasSelection());
    const QString afterCopy = QStringLiteral("<Bug report is now in your clipboard, please send it to> help@example.org");
    EXPECT_EQ(window.statusText(), afterCopy);

    // The person copied something else meanwhile; another click leaves it there.
    QApplication::clipboard()->setText(QStringLiteral("something else"));
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, QPoint(40, 30));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("something else"));
    EXPECT_EQ(window.statusText(), afterCopy);
}

} // namespace
