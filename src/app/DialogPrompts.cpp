/*
 * Implements the program's prompts with Qt widgets. Questions and messages run as modal message
 * boxes owned by the dialog in front. Status text and restoring from the tray go to the main
 * window when one is set. Alerts and progress go to the owned alert manager. After
 * closeAllForTermination the m_terminating flag answers each later question with its safe choice,
 * sends each message to the log and makes showProgress report stop. Busy-cursor calls are counted
 * so the cursor is restored once per set, and the destructor restores any that are still pending.
 */
#include "DialogPrompts.h"

#include "AlertWindow.h"
#include "MainWindow.h"
#include "core/SharedState.h"
#include "core/settings/Translation.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QtDebug>

DialogPrompts::DialogPrompts(const SharedState &state) : m_state(state), m_alerts(std::make_unique<AlertWindowManager>()) {}

DialogPrompts::~DialogPrompts()
{
    // Each setBusyCursor(true) pushed one override cursor; popping all of them here keeps a wait
    // cursor from outliving this object.
    while (m_busyDepth > 0)
        setBusyCursor(false);
}

QWidget *DialogPrompts::owner() const
{
    // A box owned by the main window while another modal dialog is open could sit behind that
    // dialog; the active modal widget, when there is one, owns it instead.
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    return m_window.data();
}

IPrompts::Button DialogPrompts::unansweredChoice(const QList<Button> &buttons)
{
    // Example: {Yes, No, Cancel} gives Cancel, {Yes, No} gives No, {Ok} gives Ok, and an empty
    // list gives Cancel through value()'s default.
    for (const Button safe : {Button::Cancel, Button::No}) {
        if (buttons.contains(safe))
            return safe;
    }
    return buttons.value(0, Button::Cancel);
}

void DialogPrompts::closeAllForTermination()
{
    m_terminating = true;
    m_alerts->closeAll();
    // Menus run loops of their own too.
    while (QWidget *popup = QApplication::activePopupWidget()) {
        // A popup that refuses to close would otherwise stay the active popup and loop forever.
        if (!popup->close())
            break;
    }
    // Every dialog, innermost first: each returns from its exec() as rejected once control gets back
    // to it.
    for (int guard = 0; guard < 64; ++guard) {
        QDialog *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!modal || !modal->isVisible())
            break;
        modal->reject();
    }
    // This also rejects visible dialogs that are not modal, which the loop above cannot reach.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QDialog *>(widget); dialog && dialog->isVisible())
            dialog->reject();
    }
}

IPrompts::Button DialogPrompts::ask(const QString &text, const QList<Button> &buttons)
{
    if (m_terminating) {
        qWarning().noquote() << "Unanswered at termination:" << text;
        return unansweredChoice(buttons);
    }
    static const QList<QPair<Button, QMessageBox::StandardButton>> mapping = {
        {Button::Ok, QMessageBox::Ok},
        {Button::Yes, QMessageBox::Yes},
        {Button::No, QMessageBox::No},
        {Button::Cancel, QMessageBox::Cancel},
    };
    // Only the offered buttons appear in the box; each Button value has a matching standard button
    // in the mapping.
    QMessageBox::StandardButtons shown;
    for (const auto &[ours, theirs] : mapping) {
        if (buttons.contains(ours))
            shown |= theirs;
    }
    QMessageBox box(QMessageBox::Question, QStringLiteral("Hoardly"), text, shown, owner());
    const int chosen = box.exec();
    // A result that matches no offered button, such as a box closed by rejection, falls through to
    // the safe answer below.
    for (const auto &[ours, theirs] : mapping) {
        if (chosen == theirs && buttons.contains(ours))
            return ours;
    }
    // Closed without a button (a termination request): the safe answer.
    return unansweredChoice(buttons);
}

void DialogPrompts::showMessage(const QString &text)
{
    // Nobody is there to read it; the log keeps it.
    if (m_terminating) {
        qWarning().noquote() << text;
        return;
    }
    QMessageBox box(QMessageBox::Information, QStringLiteral("Hoardly"), text, QMessageBox::Ok, owner());
    box.exec();
}

void DialogPrompts::setStatusText(const QString &text)
{
    if (m_window)
        m_window->setStatusText(text);
}

void DialogPrompts::showAlert(const QString &caption, const QString &text, int displayMs)
{
    m_alerts->show(caption, text, displayMs);
    // After an alert, the next showProgress call draws at once instead of waiting out the rest of
    // the 100 ms interval.
    m_progressClock.invalidate();
}

// A few times a second: the alert shows the progress and the program answers events meanwhile.
bool DialogPrompts::showProgress(const QString &text)
{
    constexpr int kIntervalMs = 100;
    // The first call draws because the clock is invalid. Example: calls at 0, 40, 90 and 130 ms
    // draw and process events only at 0 and 130.
    if (!m_progressClock.isValid() || m_progressClock.elapsed() >= kIntervalMs) {
        m_alerts->showProgress(text, Translate(m_state, QStringLiteral("Cancel")));
        QCoreApplication::processEvents();
        m_progressClock.start();
    }
    // This is checked on every call, drawn or not. It reports stop when Cancel was clicked, when
    // the settings are gone (null) or during termination.
    return !m_alerts->cancelled() && m_state.settings && !m_terminating;
}

void DialogPrompts::closeAlerts()
{
    m_alerts->closeAll();
}

void DialogPrompts::setBusyCursor(bool busy)
{
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ++m_busyDepth;
    } else if (m_busyDepth > 0) {
        QApplication::restoreOverrideCursor();
        --m_busyDepth;
    }
}

void DialogPrompts::bringToFront()
{
    if (m_window)
        m_window->restoreFromTray();
}
