#pragma once
#include "HotKeyBoxes.h"

#include <QPushButton>

// "Press the hot key": a button that, once pressed, takes the next key combination typed on the keyboard
// and offers it for the hot-key boxes. While it listens it holds the keyboard, so that a combination the
// program has grabbed already (or the window manager's) reaches it. Esc stops listening.
class HotKeyCapture final : public QPushButton
{
    Q_OBJECT
public:
    explicit HotKeyCapture(QWidget *parent = nullptr);
    ~HotKeyCapture() override;

    bool listening() const { return isChecked(); }

signals:
    // A combination that fits the boxes was pressed.
    void captured(const HotKeyBoxes &boxes);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void listen(bool on);
    void showIdle();

    QString m_idleText;
};
