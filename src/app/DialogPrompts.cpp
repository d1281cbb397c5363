#include "DialogPrompts.h"

#include "AlertWindow.h"
#include "MainWindow.h"

#include <QApplication>
#include <QMessageBox>

DialogPrompts::DialogPrompts() : m_alerts(std::make_unique<AlertWindowManager>()) {}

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
