/*
 * Converts between the "HotKey" setting text, the three box selections and key combinations
 * pressed on the keyboard. Only the entry lists count as allowed values. fromSetting and toSetting
 * round-trip any value whose pieces are all entries. fromCombination builds the boxes from a key
 * event. modifierChanged and keyChanged are called after the user edits a box, and they keep a key
 * from standing without a modifier.
 */
#include "HotKeyBoxes.h"

QStringList HotKeyBoxes::modifierEntries()
{
    // The empty first entry is what lets a modifier box select nothing.
    return {QString(), QStringLiteral("CTRL"), QStringLiteral("ALT"), QStringLiteral("SHIFT"), QStringLiteral("SUPER")};
}

QStringList HotKeyBoxes::keyEntries()
{
    QStringList keys;
    for (char c = 'A'; c <= 'Z'; ++c)
        keys << QString(QLatin1Char(c));
    for (char c = '0'; c <= '9'; ++c)
        keys << QString(QLatin1Char(c));
    for (int f = 1; f <= 12; ++f)
        keys << QStringLiteral("F%1").arg(f);
    return keys;
}

HotKeyBoxes HotKeyBoxes::fromSetting(const QString &value)
{
    const auto entryOrNothing = [](const QString &piece, const QStringList &entries) {
        return entries.contains(piece) ? piece : QString();
    };
    QString rest = value;
    const int first = rest.indexOf(QLatin1Char('+'));
    // For example, "CTRL+ALT+F5" gives "CTRL", "ALT" and "F5". "CTRL+X" gives "CTRL", then "X" as
    // the second piece, which is no modifier entry, and an empty key.
    const QString piece1 = first < 0 ? rest : rest.left(first);
    rest = first < 0 ? QString() : rest.mid(first + 1);
    const int second = rest.indexOf(QLatin1Char('+'));
    const QString piece2 = second < 0 ? rest : rest.left(second);
    rest = second < 0 ? QString() : rest.mid(second + 1);

    HotKeyBoxes boxes;
    boxes.modifier1 = entryOrNothing(piece1, modifierEntries());
    boxes.modifier2 = entryOrNothing(piece2, modifierEntries());
    // The key is all the text after the second '+'. So "CTRL+ALT+F5+Y" leaves the key box empty.
    boxes.key = entryOrNothing(rest, keyEntries());
    return boxes;
}

QString HotKeyBoxes::toSetting() const
{
    return modifier1 + QLatin1Char('+') + modifier2 + QLatin1Char('+') + key;
}

void HotKeyBoxes::modifierChanged()
{
    // Two empty boxes do not count as a duplicate.
    if (!modifier1.isEmpty() && modifier1 == modifier2)
        modifier2.clear();
    keyChanged();
}

void HotKeyBoxes::keyChanged()
{
    if (modifier1.isEmpty() && modifier2.isEmpty())
        key.clear();
}

QString HotKeyBoxes::keyEntryOf(int key)
{
    // Relies on Qt's key codes for A to Z, 0 to 9 and F1 to F12 each being consecutive.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return QString(QLatin1Char(char('A' + (key - Qt::Key_A))));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return QString(QLatin1Char(char('0' + (key - Qt::Key_0))));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1);
    return QString();
}

std::optional<HotKeyBoxes> HotKeyBoxes::fromCombination(Qt::KeyboardModifiers modifiers, int key, QString *problem)
{
    const auto refuse = [problem](const char *why) {
        if (problem)
            *problem = QLatin1String(why);
        return std::nullopt;
    };
    QStringList names;
    // The fixed order decides which modifier lands in which box: Shift+Ctrl always gives CTRL
    // first, then SHIFT.
    const std::pair<Qt::KeyboardModifier, const char *> order[] = {{Qt::ControlModifier, "CTRL"},
                                                                   {Qt::AltModifier, "ALT"},
                                                                   {Qt::ShiftModifier, "SHIFT"},
                                                                   {Qt::MetaModifier, "SUPER"}};
    for (const auto &[flag, name] : order)
        if (modifiers & flag)
            names << QLatin1String(name);
    // The modifier count is checked before the key, so Ctrl+Alt+Shift+Esc reports the modifiers.
    if (names.isEmpty())
        return refuse("A hot key needs Ctrl, Alt, Shift or Super");
    if (names.size() > 2)
        return refuse("A hot key takes at most two of Ctrl, Alt, Shift and Super");
    const QString entry = keyEntryOf(key);
    if (entry.isEmpty())
        return refuse("The key must be a letter, a digit or F1 to F12");
    HotKeyBoxes boxes;
    // value gives an empty text when only one modifier is held, which leaves the second box empty.
    boxes.modifier1 = names.value(0);
    boxes.modifier2 = names.value(1);
    boxes.key = entry;
    return boxes;
}
