#include "QuickAccessSearch.h"

#include "core/repository/ItemTable.h"

namespace {
bool isAscii(QStringView text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// The letter under a canonical decomposition: "é" is "e" + acute, "ǖ" is "ü" + macron is "u" + two marks.
QChar baseLetter(QChar c)
{
    while (c.decompositionTag() == QChar::Canonical) {
        const QString parts = c.decomposition();
        if (parts.isEmpty() || parts.front() == c)
            break;
        c = parts.front();
    }
    return c;
}

bool isMark(QChar c)
{
    const QChar::Category category = c.category();
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
           || category == QChar::Mark_Enclosing;
}
}

QuickAccessSearch::QuickAccessSearch(const QString &typed)
    : m_pattern(QLatin1Char('%') + fold(typed) + QLatin1Char('%')), m_matchesAll(typed.isEmpty())
{
}

QString QuickAccessSearch::fold(QStringView text)
{
    QString folded;
    folded.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        if (u < 0x80) {
            folded.append(QChar(u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u));
            continue;
        }
        // Both halves of a pair as they are: letters outside the first plane keep their case.
        if (c.isSurrogate()) {
            folded.append(c);
            continue;
        }
        // A combining mark typed or stored apart from its letter goes, like the marks within letters.
        if (isMark(c))
            continue;
        folded.append(baseLetter(c).toCaseFolded());
    }
    return folded;
}

bool QuickAccessSearch::matchesOne(QStringView text) const
{
    // Most texts are plain ASCII: the pattern ignores their letter case itself, no copy is needed.
    if (isAscii(text))
        return m_pattern.matches(text);
    return m_pattern.matches(fold(text));
}

bool QuickAccessSearch::matches(QStringView caption, QStringView text) const
{
    return matchesOne(caption) || matchesOne(text);
}

QList<QuickAccessEntry> QuickAccessSearch::find(const ItemTable &table, int limit) const
{
    QList<QuickAccessEntry> found;
    if (limit <= 0)
        return found;
    // The order is taken afresh for every search: the table may change while the menu is open. Without a
    // search only the top of it is needed.
    const std::vector<int> order = TopStoredRows(table, fLastUsed, m_matchesAll ? limit : table.storedCount());
    for (const int row : order) {
        const ItemRecord &record = table.storedRecord(row);
        const QString &caption = record.values.text(fCaption);
        if (!matchesOne(caption) && !matchesOne(record.values[fTheContent].toString()))
            continue;
        found << MakeQuickAccessEntry(record);
        if (found.size() >= limit)
            break;
    }
    return found;
}
