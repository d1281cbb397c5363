#include "DialogPrompts.h"

#include "AlertWindow.h"
#include "MainWindow.h"
#include "core/SharedState.h"
#include "core/settings/Translation.h"

#include <QApplication>
#include <QMessageBox>

DialogPrompts::DialogPrompts(const SharedState &state) : m_state(state), m_alerts(std::make_unique<AlertWindowManager>()) {}

DialogPrompts::~DialogPrompts()
{
    while (m_busyDepth > 0)
        setBusyCursor(false);
}

QWidget *DialogPrompts::owner() const
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    return m_window.data();
}

IPrompts::Button DialogPrompts::ask(const QString &text, const QList<Button> &buttons)
{
    static const QList<QPair<Button, QMessageBox::StandardButton>> mapping = {
        {Button::Ok, QMessageBox::Ok},
        {Button::Yes, QMessageBox::Yes},
        {Button::No, QMessageBox::No},
        {Button::Cancel, QMessageBox::Cancel},
    };
    QMessageBox::StandardButtons shown;
    for (const auto &[ours, theirs] : mapping) {
        if (buttons.contains(ours))
            shown |= theirs;
    }
    QMessageBox box(QMessageBox::Question, QStringLiteral("Hoardly"), text, shown, owner());
    const int chosen = box.exec();
    for (const auto &[ours, theirs] : mapping) {
        if (chosen == theirs && buttons.contains(ours))
            return ours;
    }
    return buttons.isEmpty() ? Button::Cancel : buttons.last();
}

void DialogPrompts::showMessage(const QString &text)
{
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
    m_progressClock.invalidate();
}

// A few times a second: the alert shows the progress and the program answers events meanwhile.
bool DialogPrompts::showProgress(const QString &text)
{
    constexpr int kIntervalMs = 100;
    if (!m_progressClock.isValid() || m_progressClock.elapsed() >= kIntervalMs) {
        m_alerts->showProgress(text, Translate(m_state, QStringLiteral("Cancel")));
        QCoreApplication::processEvents();
        m_progressClock.start();
    }
    return !m_alerts->cancelled() && m_state.settings;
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
