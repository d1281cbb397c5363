#include "HotKeyBoxes.h"

QStringList HotKeyBoxes::modifierEntries()
{
    return {QString(), QStringLiteral("CTRL"), QStringLiteral("ALT"), QStringLiteral("SHIFT")};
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
    const QString piece1 = first < 0 ? rest : rest.left(first);
    rest = first < 0 ? QString() : rest.mid(first + 1);
    const int second = rest.indexOf(QLatin1Char('+'));
    const QString piece2 = second < 0 ? rest : rest.left(second);
    rest = second < 0 ? QString() : rest.mid(second + 1);

    HotKeyBoxes boxes;
    boxes.modifier1 = entryOrNothing(piece1, modifierEntries());
    boxes.modifier2 = entryOrNothing(piece2, modifierEntries());
    boxes.key = entryOrNothing(rest, keyEntries());
    return boxes;
}

QString HotKeyBoxes::toSetting() const
{
    return modifier1 + QLatin1Char('+') + modifier2 + QLatin1Char('+') + key;
}

void HotKeyBoxes::modifierChanged()
{
    if (!modifier1.isEmpty() && modifier1 == modifier2)
        modifier2.clear();
    keyChanged();
}

void HotKeyBoxes::keyChanged()
{
    if (modifier1.isEmpty() && modifier2.isEmpty())
        key.clear();
}
