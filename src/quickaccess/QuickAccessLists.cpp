#include "QuickAccessLists.h"

#include "core/settings/SettingsKeys.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr qsizetype kCaptionWidth = 50;

// A record's ordering key as the table's orderings compare it: null counts as 0. Date-times are doubles and
// TimesUsed a 64-bit integer; reading those directly spares a QVariant conversion per row. NaN (only a
// damaged file holds one) would break the ordering; it counts as the lowest.
double sortKey(const QVariant &value)
{
    double v = 0.0;
    switch (value.metaType().id()) {
    case QMetaType::Double:
        v = *static_cast<const double *>(value.constData());
        break;
    case QMetaType::LongLong:
        v = double(*static_cast<const qlonglong *>(value.constData()));
        break;
    case QMetaType::UnknownType:
        break;
    default:
        v = value.toDouble();
    }
    return std::isnan(v) ? -std::numeric_limits<double>::infinity() : v;
}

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
    const size_t k = size_t(std::clamp(count, 0, total));
    if (k == 0)
        return {};
    // One pass over the table keeps the best k rows seen so far in a heap whose top is the worst of them;
    // a row enters only when it beats that one, so almost every row costs one key read and one comparison.
    struct Candidate
    {
        double key;
        int row;
    };
    // a before b: a ranks higher (larger key; on equal keys the earlier stored row).
    const auto before = [](const Candidate &a, const Candidate &b) {
        return a.key > b.key || (a.key == b.key && a.row < b.row);
    };
    std::vector<Candidate> best;
    best.reserve(k);
    for (int row = 0; row < total; ++row) {
        const Candidate c{sortKey(table.storedRecord(row).values[key]), row};
        if (best.size() < k) {
            best.push_back(c);
            std::push_heap(best.begin(), best.end(), before);
        } else if (before(c, best.front())) {
            std::pop_heap(best.begin(), best.end(), before);
            best.back() = c;
            std::push_heap(best.begin(), best.end(), before);
        }
    }
    std::sort_heap(best.begin(), best.end(), before);
    std::vector<int> rows;
    rows.reserve(k);
    for (const Candidate &c : best)
        rows.push_back(c.row);
    return rows;
}

std::vector<int> FavoriteStoredRows(const ItemTable &table)
{
    std::vector<int> rows;
    for (int row = 0; row < table.storedCount(); ++row) {
        const QVariant &favorite = table.storedRecord(row).values[fFavorite];
        // Booleans are stored as bool; other types (a hand-made file) go the slow way.
        if (favorite.metaType().id() == QMetaType::Bool ? *static_cast<const bool *>(favorite.constData())
                                                         : favorite.toBool())
            rows.push_back(row);
    }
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
