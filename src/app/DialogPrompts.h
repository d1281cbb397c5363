#pragma once
#include "core/Prompts.h"

#include <QElapsedTimer>
#include <QPointer>

#include <memory>

class AlertWindowManager;
class MainWindow;
class QWidget;
struct SharedState;

// The prompts of the running program: message boxes owned by the dialog in front (else the main window),
// the main window's status line, the alert windows, the application-wide busy cursor, and bringing the main
// window back from the notification area. Texts of its own (the Cancel button) follow the chosen language;
// progress stops when the program is closing (the settings are gone).
class DialogPrompts final : public IPrompts
{
public:
    explicit DialogPrompts(const SharedState &state);
    ~DialogPrompts() override;

    // The window that owns message boxes, shows the status line and comes to the front; may be null.
    void setMainWindow(MainWindow *window) { m_window = window; }

    Button ask(const QString &text, const QList<Button> &buttons) override;
    void showMessage(const QString &text) override;
    void setStatusText(const QString &text) override;
    void showAlert(const QString &caption, const QString &text, int displayMs) override;
    void closeAlerts() override;
    bool showProgress(const QString &text) override;
    void setBusyCursor(bool busy) override;
    void bringToFront() override;

    AlertWindowManager &alerts() { return *m_alerts; }

    // The program is ending on a termination request: every open dialog and menu closes as Cancel, and
    // from now on nothing waits for the person (questions get their safe answer, messages go to the log).
    void closeAllForTermination();
    bool closingForTermination() const { return m_terminating; }
    // The answer of a question nobody answered: Cancel when offered, else No (a "Delete?" must not
    // delete), else the first button.
    static Button unansweredChoice(const QList<Button> &buttons);

private:
    QWidget *owner() const;

    const SharedState &m_state;
    std::unique_ptr<AlertWindowManager> m_alerts;
    QElapsedTimer m_progressClock; // paces the progress updates of a long capture
    QPointer<MainWindow> m_window;
    int m_busyDepth = 0;
    bool m_terminating = false;
};
