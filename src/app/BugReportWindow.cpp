/*
 * Shows a bug report in a tool dialog and puts it on the clipboard on the first mouse release
 * inside the text. The constructor builds a read-only box over a status bar whose label names the
 * support address. An event filter on the box's viewport calls copyOnce, which copies the text,
 * returns the cursor to the start and changes the status text, and a flag keeps later clicks from
 * copying again. showEvent centres the dialog on the primary screen.
 */
#include "BugReportWindow.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTextCursor>
#include <QVBoxLayout>

BugReportWindow::BugReportWindow(const QString &report, const QString &supportAddress,
                                 std::function<QString(const QString &)> translate, QWidget *parent)
    : QDialog(parent, Qt::Tool), m_supportAddress(supportAddress), m_translate(std::move(translate))
{
    setObjectName(QStringLiteral("BugReportWindow"));
    setWindowTitle(QStringLiteral("Bug Report"));
    resize(640, 420);

    m_report = new QPlainTextEdit(this);
    m_report->setObjectName(QStringLiteral("mReport"));
    m_report->setReadOnly(true);
    m_report->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_report->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_report->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_report->setPlainText(report);
    // The filter sits on the viewport and not on the box, because mouse events of a QPlainTextEdit
    // are delivered to its viewport.
    m_report->viewport()->installEventFilter(this);

    auto *status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    m_statusPanel = new QLabel(status);
    m_statusPanel->setObjectName(QStringLiteral("statusPanel"));
    status->addWidget(m_statusPanel, 1);
    m_statusPanel->setText(
        m_translate(QStringLiteral("Click above to copy the bug report to the clipboard and send it to")) +
        QLatin1Char(' ') + m_supportAddress);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_report, 1);
    layout->addWidget(status);
}

QString BugReportWindow::statusText() const
{
    return m_statusPanel->text();
}

bool BugReportWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_report->viewport() && event->type() == QEvent::MouseButtonRelease)
        copyOnce();
    // The event is passed on, not eaten, so the click still places the cursor as usual.
    return QDialog::eventFilter(watched, event);
}

void BugReportWindow::showEvent(QShowEvent *event)
{
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // frameGeometry includes the window frame, so the whole window is centred in the screen's
        // available area, not only its contents.
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    QDialog::showEvent(event);
}

void BugReportWindow::copyOnce()
{
    if (m_copied)
        return;
    m_report->selectAll();
    m_report->copy();
    // selectAll left the whole text selected; moving the cursor to the start clears that selection
    // and scrolls back to the top.
    m_report->moveCursor(QTextCursor::Start);
    m_statusPanel->setText(
        m_translate(QStringLiteral("Bug report is now in your clipboard, please send it to")) +
        QLatin1Char(' ') + m_supportAddress);
    m_copied = true;
}
