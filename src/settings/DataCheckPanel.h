#pragma once
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;
struct SharedState;

// The data check on the "Integrity" tab: "Check Data", the read-only log of what it looked at (no word
// wrap, both scroll bars) and the count of problems. The check itself is datafolders/DataCheck.h.
class DataCheckPanel final : public QWidget
{
    Q_OBJECT
public:
    DataCheckPanel(SharedState &state, QWidget *parent = nullptr);

    // "Check Data".
    void checkData();

private:
    SharedState &m_state;
    QPushButton *m_checkDataButton = nullptr;
    QPlainTextEdit *m_checkLog = nullptr;
    QLabel *m_problemsLabel = nullptr;
};
