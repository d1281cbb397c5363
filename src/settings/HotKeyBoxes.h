#pragma once
#include <QString>
#include <QStringList>

// The three boxes that show the "HotKey" setting: two modifiers and a key. Each holds one entry of its
// list or nothing (an empty text).
struct HotKeyBoxes
{
    QString modifier1;
    QString modifier2;
    QString key;

    // "", "CTRL", "ALT", "SHIFT".
    static QStringList modifierEntries();
    // "A".."Z", "0".."9", "F1".."F12".
    static QStringList keyEntries();

    // Splits a "HotKey" value at its first two "+"; a piece that is no entry of its box selects nothing.
    static HotKeyBoxes fromSetting(const QString &value);
    // The boxes' texts joined by "+" ("++" when all are empty).
    QString toSetting() const;

    // After a modifier box changed: two equal modifiers leave the second box empty; then the key box loses
    // its selection when no modifier is left.
    void modifierChanged();
    // After the key box changed: a key without any modifier is not kept.
    void keyChanged();
};
