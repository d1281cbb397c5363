#pragma once
#include <QList>
#include <QString>

// What the logic may ask of the person in front of the program. The application implements it with real
// dialogs; tests script it. Texts arrive already translated. Message boxes carry the title "Hoardly".
// Views do not go through here: they follow the item table's signals.
class IPrompts
{
public:
    enum class Button { Ok, Yes, No, Cancel };

    virtual ~IPrompts() = default;

    // A question with the given buttons; returns the one chosen.
    virtual Button ask(const QString &text, const QList<Button> &buttons) = 0;
    // An information or error message with an OK button.
    virtual void showMessage(const QString &text) = 0;
    // The short confirmation line of the main window (the first panel of its status bar).
    virtual void setStatusText(const QString &text) = 0;
    // A small alert window with caption and text, painted at once and shown for displayMs (or until
    // closeAlerts()).
    virtual void showAlert(const QString &caption, const QString &text, int displayMs) = 0;
    virtual void closeAlerts() = 0;
    // Long work done in steps (a clipboard list of many files): shows text (for example "12 of 10000") in
    // the wait alert, which offers a Cancel button, and lets pending events run so that the window stays
    // responsive. Returns false when the user chose Cancel or the program is closing: stop then.
    virtual bool showProgress(const QString &text) = 0;
    // Calls nest: the cursor is normal again after as many false as true calls.
    virtual void setBusyCursor(bool busy) = 0;
    // Restores the program from the notification area or the task bar and brings it to the front; called
    // before every question a capture asks, so that it never opens behind a hidden window.
    virtual void bringToFront() = 0;
};

// Answers every question with its first button and shows nothing; for tools without a window.
class SilentPrompts final : public IPrompts
{
public:
    Button ask(const QString &, const QList<Button> &buttons) override { return buttons.value(0, Button::Ok); }
    void showMessage(const QString &) override {}
    void setStatusText(const QString &) override {}
    void showAlert(const QString &, const QString &, int) override {}
    void closeAlerts() override {}
    bool showProgress(const QString &) override { return true; }
    void setBusyCursor(bool) override {}
    void bringToFront() override {}
};

// Shows the busy cursor for the lifetime of the guard.
class BusyCursorGuard
{
public:
    explicit BusyCursorGuard(IPrompts &prompts) : m_prompts(prompts) { m_prompts.setBusyCursor(true); }
    ~BusyCursorGuard() { m_prompts.setBusyCursor(false); }
    BusyCursorGuard(const BusyCursorGuard &) = delete;
    BusyCursorGuard &operator=(const BusyCursorGuard &) = delete;

private:
    IPrompts &m_prompts;
};

// Closes the alert windows when the guard ends, however the work ends.
class AlertsClosedAtEnd
{
public:
    explicit AlertsClosedAtEnd(IPrompts &prompts) : m_prompts(prompts) {}
    ~AlertsClosedAtEnd() { m_prompts.closeAlerts(); }
    AlertsClosedAtEnd(const AlertsClosedAtEnd &) = delete;
    AlertsClosedAtEnd &operator=(const AlertsClosedAtEnd &) = delete;

private:
    IPrompts &m_prompts;
};
