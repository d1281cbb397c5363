#pragma once
#include <QObject>

#include <memory>

// One key combination grabbed for the whole desktop: its presses reach this program whichever window has
// the focus. Holds at most one combination at a time.
class IGlobalHotKey : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~IGlobalHotKey() override = default;

    // Grabs key (a Qt::Key: Key_A..Key_Z, Key_0..Key_9, Key_F1..Key_F12) with exactly these modifiers
    // (Shift, Control, Alt, Meta = the Super key), after releasing the combination held before. False when the display
    // refuses it (another program holds it) or the key has no key code; nothing is held then.
    virtual bool registerHotKey(int key, Qt::KeyboardModifiers modifiers) = 0;
    // Releases the combination; harmless when none is held.
    virtual void unregisterHotKey() = 0;

signals:
    // The combination was pressed (once per press; held keys repeat it).
    void activated();
};

// The implementation for the running display; null when the platform has none (e.g. offscreen).
std::unique_ptr<IGlobalHotKey> CreateGlobalHotKey();
