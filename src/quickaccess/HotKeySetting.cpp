/*
 * Parses the stored hot-key text: up to two names are cut off the front at each "+", their numeric
 * flags are summed and mapped to Qt modifiers, and keyOf() reads what is left as the key.
 */
#include "HotKeySetting.h"

namespace {
// The hot-key modifier flags of the stored format.
constexpr int kModAlt = 1;
constexpr int kModControl = 2;
constexpr int kModShift = 4;
constexpr int kModWin = 8;

int modifierFlag(const QString &name)
{
    if (name == QLatin1String("CTRL"))
        return kModControl;
    if (name == QLatin1String("ALT"))
        return kModAlt;
    if (name == QLatin1String("SHIFT"))
        return kModShift;
    if (name == QLatin1String("SUPER"))
        return kModWin;
    return 0;
}

// Takes the text before the first "+" off the front of rest, with the "+"; no "+" takes nothing.
QString takeModifier(QString &rest)
{
    const qsizetype plus = rest.indexOf(QLatin1Char('+'));
    if (plus < 0)
        return QString();
    const QString name = rest.left(plus);
    rest.remove(0, plus + 1);
    return name;
}

int keyOf(const QString &text)
{
    // The F-key names are tried first: "F10" matches at n = 10 and gives Key_F1 + 9, while "F13"
    // matches none and falls through to its first character, giving Key_F.
    for (int n = 1; n <= 12; ++n)
        if (text == QLatin1Char('F') + QString::number(n))
            return Qt::Key_F1 + (n - 1);
    if (text.isEmpty())
        return 0;
    const QChar first = text.front();
    if (first >= QLatin1Char('A') && first <= QLatin1Char('Z'))
        return Qt::Key_A + (first.unicode() - 'A');
    if (first >= QLatin1Char('0') && first <= QLatin1Char('9'))
        return Qt::Key_0 + (first.unicode() - '0');
    return 0;
}
}

HotKeySetting ParseHotKey(const QString &value)
{
    HotKeySetting result;
    if (value == QLatin1String("++"))
        return result;
    result.none = false;
    QString rest = value;
    // For "CTRL+ALT+V" the takes give "CTRL" then "ALT", so flags are 2 + 1 = 3 and rest is "V";
    // with a single "+" the second take finds none and adds 0.
    int flags = modifierFlag(takeModifier(rest));
    flags += modifierFlag(takeModifier(rest));
    if (flags & kModAlt)
        result.modifiers |= Qt::AltModifier;
    if (flags & kModControl)
        result.modifiers |= Qt::ControlModifier;
    if (flags & kModShift)
        result.modifiers |= Qt::ShiftModifier;
    if (flags & kModWin)
        result.modifiers |= Qt::MetaModifier;
    result.key = keyOf(rest);
    return result;
}
