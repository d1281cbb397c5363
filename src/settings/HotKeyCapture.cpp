/*
 * A checkable button whose checked state is its listening state. Checking it grabs the keyboard
 * and unchecking releases it, both through listen. While it is checked, key presses are read here.
 * Lone modifier keys show what is held. Esc or losing focus unchecks it. An unusable combination
 * shows the reason and keeps listening. A usable one unchecks the button and emits captured.
 */
#include "HotKeyCapture.h"

#include <QKeyEvent>

namespace {
// Keys that only change state. Pressing one of them alone makes the button wait for the real key.
bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Control:
    case Qt::Key_Shift:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
        return true;
    default:
        return false;
    }
}

// The modifiers held so far, as the boxes name them: "CTRL+ALT+".
QString heldText(Qt::KeyboardModifiers modifiers)
{
    QString text;
    if (modifiers & Qt::ControlModifier)
        text += QStringLiteral("CTRL+");
    if (modifiers & Qt::AltModifier)
        text += QStringLiteral("ALT+");
    if (modifiers & Qt::ShiftModifier)
        text += QStringLiteral("SHIFT+");
    if (modifiers & Qt::MetaModifier)
        text += QStringLiteral("SUPER+");
    return text;
}
}

HotKeyCapture::HotKeyCapture(QWidget *parent) : QPushButton(parent), m_idleText(QStringLiteral("Press the hot key..."))
{
    setCheckable(true);
    setToolTip(QStringLiteral("Press this button, then the key combination"));
    showIdle();
    connect(this, &QPushButton::toggled, this, &HotKeyCapture::listen);
}

HotKeyCapture::~HotKeyCapture()
{
    // Matches the grab in listen, which is only taken while the button is checked.
    if (isChecked())
        releaseKeyboard();
}

void HotKeyCapture::showIdle()
{
    setText(m_idleText);
}

void HotKeyCapture::listen(bool on)
{
    if (on) {
        // The idle text may have been translated meanwhile.
        m_idleText = text();
        setText(QStringLiteral("..."));
        // Takes focus so that focusOutEvent can end listening when focus moves elsewhere.
        setFocus(Qt::OtherFocusReason);
        grabKeyboard();
    } else {
        releaseKeyboard();
        showIdle();
    }
}

void HotKeyCapture::keyPressEvent(QKeyEvent *event)
{
    if (!isChecked()) {
        QPushButton::keyPressEvent(event);
        return;
    }
    event->accept();
    const int key = event->key();
    // The keypad flag is no held key, so it is dropped before the modifiers are compared or shown.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (key == Qt::Key_Escape && modifiers == Qt::NoModifier) {
        setChecked(false);
        return;
    }
    // Key code 0 and Key_unknown come from presses Qt cannot name. Like lone modifiers, they only
    // update the text, for example to "CTRL+SHIFT+...".
    if (isModifierKey(key) || key == 0 || key == Qt::Key_unknown) {
        setText(heldText(modifiers) + QStringLiteral("..."));
        return;
    }
    QString problem;
    const std::optional<HotKeyBoxes> boxes = HotKeyBoxes::fromCombination(modifiers, key, &problem);
    if (!boxes) {
        // Stays listening: the next combination may fit.
        setText(problem);
        return;
    }
    // Unchecking first releases the keyboard before any receiver of captured runs.
    setChecked(false);
    emit captured(*boxes);
}

void HotKeyCapture::keyReleaseEvent(QKeyEvent *event)
{
    // While listening, releases are accepted here so that they do not reach the button's own
    // handling.
    if (isChecked())
        event->accept();
    else
        QPushButton::keyReleaseEvent(event);
}

void HotKeyCapture::focusOutEvent(QFocusEvent *event)
{
    QPushButton::focusOutEvent(event);
    // Listening ends when focus leaves, for example on a click elsewhere.
    if (isChecked())
        setChecked(false);
}
