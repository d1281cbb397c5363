#pragma once
#include <QDateTime>
#include <QDialog>

#include <functional>
#include <optional>

class QDateTimeEdit;
class QLabel;
class QPushButton;
struct SharedState;

// "Reminder": asks when an item's reminder should fire. A small tool window centred on the screen with
// "When:", a date and time editor with "Now" and "Today", and OK/Cancel. Texts pass through the
// translation when the window is made.
class ReminderDialog final : public QDialog
{
    Q_OBJECT
public:
    ReminderDialog(const SharedState &state, const QDateTime &when, QWidget *parent = nullptr);

    QDateTime when() const;
    // Runs the dialog modally; the chosen moment on OK, none on Cancel.
    static std::optional<QDateTime> ask(const SharedState &state, const QDateTime &proposed, QWidget *parent = nullptr);

private:
    void setNow();
    void setToday();

    std::function<QDateTime()> m_now;
    QLabel *m_whenLabel = nullptr;
    QDateTimeEdit *m_whenEdit = nullptr;
    QPushButton *m_nowButton = nullptr;
    QPushButton *m_todayButton = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
};
