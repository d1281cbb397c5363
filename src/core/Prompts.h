#pragma once
#include <QList>
#include <QString>

// What the logic asks of the user interface. The main window implements it with real dialogs and
// widgets; tests script it. Texts arrive already translated. Message boxes carry the title "Hoardly".
class IUserInterface
{
public:
    enum class Button { Ok, Yes, No, Cancel };

    virtual ~IUserInterface() = default;

    // A question with the given buttons; returns the one chosen.
    virtual Button ask(const QString &text, const QList<Button> &buttons) = 0;
    // An information or error message with an OK button.
    virtual void showMessage(const QString &text) = 0;
    // The first panel of the main window's status bar.
    virtual void setStatusText(const QString &text) = 0;
    // A small alert window with caption and text, shown for displayMs (or until closeAlerts()).
    virtual void showAlert(const QString &caption, const QString &text, int displayMs) = 0;
    virtual void closeAlerts() = 0;
    virtual void setBusyCursor(bool busy) = 0;
    // Lets pending events run once, so that a wait message paints.
    virtual void processEvents() = 0;
    // Restores the main window and brings the application to the front before an important question.
    virtual void bringToFront() {}

    // The item views: suspend repainting during bulk work, focus the current item after a change.
    virtual void beginItemUpdate() {}
    virtual void endItemUpdate() {}
    virtual void focusCurrentItem() {}
    // The "Last copied" box: one entry (caption and the icon of its kind) or none.
    virtual void showLastCopied(const QString &caption, int contentType) { (void)caption; (void)contentType; }
    virtual void clearLastCopied() {}
    // The "no items" hint over the empty item list follows the item count.
    virtual void updateNoItemsLabel() {}
    // The item list's selected rows; after a clipboard pass the first of them is focused and selected.
    virtual bool hasSelectedItems() { return false; }
    virtual void focusFirstSelectedItem() {}
    // The sidebar's "last used", "most used" and favorites lists are filled again.
    virtual void refreshSidebarLists() {}
};

// Answers every question with its first button and shows nothing; for tools without a window.
class SilentUserInterface final : public IUserInterface
{
public:
    Button ask(const QString &, const QList<Button> &buttons) override { return buttons.value(0, Button::Ok); }
    void showMessage(const QString &) override {}
    void setStatusText(const QString &) override {}
    void showAlert(const QString &, const QString &, int) override {}
    void closeAlerts() override {}
    void setBusyCursor(bool) override {}
    void processEvents() override {}
};

// Suspends the item views for the lifetime of the guard, however the work ends.
class ItemUpdateGuard
{
public:
    explicit ItemUpdateGuard(IUserInterface &ui) : m_ui(ui) { m_ui.beginItemUpdate(); }
    ~ItemUpdateGuard() { m_ui.endItemUpdate(); }
    ItemUpdateGuard(const ItemUpdateGuard &) = delete;
    ItemUpdateGuard &operator=(const ItemUpdateGuard &) = delete;

private:
    IUserInterface &m_ui;
};

// Shows the busy cursor for the lifetime of the guard.
class BusyCursorGuard
{
public:
    explicit BusyCursorGuard(IUserInterface &ui) : m_ui(ui) { m_ui.setBusyCursor(true); }
    ~BusyCursorGuard() { m_ui.setBusyCursor(false); }
    BusyCursorGuard(const BusyCursorGuard &) = delete;
    BusyCursorGuard &operator=(const BusyCursorGuard &) = delete;

private:
    IUserInterface &m_ui;
};
