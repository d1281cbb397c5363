#pragma once
#include <QString>
#include <Qt>

// The "HotKey" setting: three parts joined by "+" (first modifier, second modifier, key), as the settings
// dialog writes it from its two modifier boxes ("", "CTRL", "ALT", "SHIFT", "SUPER") and its key box.
struct HotKeySetting
{
    bool none = true;                        // "++": no hot key at all
    Qt::KeyboardModifiers modifiers;         // the combination's modifiers
    int key = 0;                             // Qt::Key_A..Z, Key_0..9, Key_F1..F12; 0: no usable key

    // Whether there is something to grab.
    bool usable() const { return !none && key != 0; }
};

// Reads a "HotKey" value. Modifier names are exact and case-sensitive; unknown ones add nothing. The two
// modifiers' flags are added as numbers (Alt 1, Ctrl 2, Shift 4, Super 8), so a name given twice sums to
// the next flag: "CTRL+CTRL+V" is Shift+V, "ALT+ALT+V" is Ctrl+V, "SHIFT+SHIFT+V" is Meta+V. The key is
// "F1".."F12" exactly, else the first character when it is "A".."Z" or "0".."9", else 0 (no key).
HotKeySetting ParseHotKey(const QString &value);
