#pragma once
#include <QIcon>
#include <QList>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
struct SharedState;

// "Reminders": the list of due reminders with Dismiss, Dismiss All, Snooze (5, 10, 15, 30 minutes or
// 1 hour) and Open. It stays on top of other windows and appears without taking the keyboard from the
// program in front. It shows what it is given and reports the person's choices; it changes nothing itself.
class ReminderWindow final : public QWidget
{
    Q_OBJECT
public:
    struct Entry
    {
        int id;
        QIcon icon;
        QString caption;
    };

    explicit ReminderWindow(const SharedState &state, QWidget *parent = nullptr);

    // Shows these entries; the selection stays on the items still listed, else the first is selected.
    void setEntries(const QList<Entry> &entries);
    QList<int> ids() const;
    QList<int> selectedIds() const;
    // Shows the window on top without activating it.
    void showWithoutFocus();

signals:
    void dismissRequested(const QList<int> &ids);
    void dismissAllRequested();
    void snoozeRequested(const QList<int> &ids, int minutes);
    void openRequested(int id);

private:
    void updateButtons();
    void updateTitle();
    int currentId() const;

    QString m_dueText;
    QString m_title;
    QString m_oneReminder; // the count label for one reminder
    QLabel *m_countLabel = nullptr;
    QTreeWidget *m_dueList = nullptr;
    QPushButton *m_dismissAllButton = nullptr;
    QPushButton *m_dismissButton = nullptr;
    QPushButton *m_openButton = nullptr;
    QLabel *m_snoozeLabel = nullptr;
    QComboBox *m_snoozeCombo = nullptr;
    QPushButton *m_snoozeButton = nullptr;
};
