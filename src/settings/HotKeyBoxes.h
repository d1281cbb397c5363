#pragma once
#include <QString>
#include <QStringList>
#include <Qt>

#include <optional>

// The three boxes that show the "HotKey" setting: two modifiers and a key. Each holds one entry of its
// list or nothing (an empty text).
struct HotKeyBoxes
{
    QString modifier1;
    QString modifier2;
    QString key;

    // "", "CTRL", "ALT", "SHIFT", "SUPER" (the Super or Windows key, Mod4 under X11).
    static QStringList modifierEntries();
    // "A".."Z", "0".."9", "F1".."F12".
    static QStringList keyEntries();

    // Splits a "HotKey" value at its first two "+"; a piece that is no entry of its box selects nothing.
    static HotKeyBoxes fromSetting(const QString &value);
    // The boxes' texts joined by "+" ("++" when all are empty).
    QString toSetting() const;

    // The boxes for a combination pressed on the keyboard (key a Qt::Key). Nothing when it cannot be a hot
    // key: no modifier or more than two, or a key that is no entry of the key box; then *problem (when
    // given) says why, in English.
    static std::optional<HotKeyBoxes> fromCombination(Qt::KeyboardModifiers modifiers, int key,
                                                      QString *problem = nullptr);
    // The key box's entry for a Qt::Key, empty for a key it has none for.
    static QString keyEntryOf(int key);

    // After a modifier box changed: two equal modifiers leave the second box empty; then the key box loses
    // its selection when no modifier is left.
    void modifierChanged();
    // After the key box changed: a key without any modifier is not kept.
    void keyChanged();
};
