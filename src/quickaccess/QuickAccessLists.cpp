#include "QuickAccessLists.h"

#include "core/SettingsKeys.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace {
constexpr qsizetype kCaptionWidth = 50;

QList<QuickAccessEntry> entriesOf(const ItemTable &table, const std::vector<int> &rows)
{
    QList<QuickAccessEntry> entries;
    entries.reserve(qsizetype(rows.size()));
    for (const int row : rows)
        entries << MakeQuickAccessEntry(table.storedRecord(row));
    return entries;
}
}

QuickAccessListOptions QuickAccessListOptions::forMenu(const SettingsStore &store)
{
    QuickAccessListOptions options;
    options.lastUsedCount = Read(store, Keys::LastUsedCount);
    options.mostUsedCount = Read(store, Keys::MostUsedCount);
    options.lastUsed = Read(store, Keys::LastUsed);
    options.mostUsed = Read(store, Keys::MostUsed);
    options.favorites = Read(store, Keys::Favorites);
    return options;
}

QuickAccessLists BuildQuickAccessLists(const ItemTable &table, const QuickAccessListOptions &options)
{
    QuickAccessLists lists;
    lists.options = options;
    if (options.lastUsed)
        lists.lastUsed = entriesOf(table, TopStoredRows(table, fLastUsed, options.lastUsedCount));
    if (options.mostUsed)
        lists.mostUsed = entriesOf(table, TopStoredRows(table, fTimesUsed, options.mostUsedCount));
    if (options.favorites)
        lists.favorites = entriesOf(table, FavoriteStoredRows(table));
    return lists;
}

std::vector<int> TopStoredRows(const ItemTable &table, ItemField key, int count)
{
    const int total = table.storedCount();
    const int k = std::clamp(count, 0, total);
    if (k == 0)
        return {};
    // One key per row, read once: comparing QVariants inside the selection would convert them again and
    // again. NaN (only a damaged file holds one) would break the ordering; it counts as lowest like null.
    std::vector<double> keys(static_cast<size_t>(total));
    for (int row = 0; row < total; ++row) {
        const QVariant &value = table.storedRecord(row).values[key];
        const double v = value.isValid() ? value.toDouble() : 0.0;
        keys[size_t(row)] = std::isnan(v) ? -std::numeric_limits<double>::infinity() : v;
    }
    std::vector<int> rows(static_cast<size_t>(total));
    std::iota(rows.begin(), rows.end(), 0);
    const auto before = [&keys](int a, int b) {
        const double ka = keys[size_t(a)], kb = keys[size_t(b)];
        return ka > kb || (ka == kb && a < b);
    };
    std::partial_sort(rows.begin(), rows.begin() + k, rows.end(), before);
    rows.resize(size_t(k));
    return rows;
}

std::vector<int> FavoriteStoredRows(const ItemTable &table)
{
    std::vector<int> rows;
    for (int row = 0; row < table.storedCount(); ++row)
        if (table.storedRecord(row).values[fFavorite].toBool())
            rows.push_back(row);
    return rows;
}

QuickAccessEntry MakeQuickAccessEntry(const ItemRecord &record)
{
    QuickAccessEntry entry;
    entry.id = record.values[fID].toInt();
    entry.hint = record.values[fCaption].toString();
    entry.caption = QuickAccessCaption(entry.hint);
    entry.contentType = record.values[fContentType].toInt();
    return entry;
}

QString QuickAccessCaption(const QString &caption)
{
    if (caption.size() <= kCaptionWidth)
        return caption;
    const qsizetype cut = caption.at(kCaptionWidth - 1).isHighSurrogate() ? kCaptionWidth - 1 : kCaptionWidth;
    return caption.left(cut);
}

QString MenuEntryText(const QString &caption)
{
    QString text = caption;
    for (QChar &c : text)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t'))
            c = QLatin1Char(' ');
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return text;
}
