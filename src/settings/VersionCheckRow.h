#pragma once
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
struct SharedState;

// The "Integrity" tab's "Check Version" button with its wait label. While a check runs the button is
// disabled and the label says "Please wait..."; without a connection the label says so and stays.
class VersionCheckRow final : public QWidget
{
    Q_OBJECT
public:
    using Check = std::function<void(const std::function<void(bool updaterStarted)> &done)>;
    VersionCheckRow(SharedState &state, Check check, std::function<bool()> connected, QWidget *parent = nullptr);

signals:
    // The updater runs: the dialog closes and the program after it.
    void updaterStarted();

private:
    void checkClicked();

    SharedState &m_state;
    Check m_check;
    std::function<bool()> m_connected;
    QPushButton *m_checkVersionButton = nullptr;
    QLabel *m_waitLabel = nullptr;
};
