#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVector>

#include <optional>

// The item table's saved layout, kept in the settings folder as "DataLayout.stm": the columns with their
// order, widths and visibility, the sorting, the grouping, the filter and the footer summaries.
//
// The file is this program's own form, passed through the data-file scrambler (Scrambled(), the same key
// as the settings and the repository). Unscrambled it is UTF-8 JSON:
//
//   {
//     "format": "Hoardly data layout",
//     "version": 1,
//     "columns": [ { "field": "Caption", "position": 3, "width": 71, "visible": true }, ... ],
//     "sorting": { "field": "LastUsed", "order": "descending" },      // or null: stored order
//     "grouping": [ "Favorite" ],                                     // empty: not grouped
//     "filter": { "field": "Caption", "like": "%text%" },             // or null: no filter
//     "columnFilters": [ { "field": "CopiedFrom", "values": [ "Mail" ] },       // may be missing: none
//                        { "field": "LastUsed", "ranges": [ "today", "yesterday" ] } ],
//     "summaries": [ { "field": "Caption", "kind": "count", "format": ",0 Items" },
//                    { "field": "ItemSize", "kind": "sum", "format": ",0.00" } ]
//   }
//
// Columns, sorting, grouping and summaries name the item record's fields (ItemFieldDefs), not positions,
// so that the file stays readable when the program's columns change. "position" is the column's place on
// the screen counted from 0 over all columns, hidden ones included. A field the program does not know is
// passed over; a column the file does not name keeps its designed state. A higher "version" comes from a
// newer program: it is not read, and not taken for damage either. "columnFilters" came later within
// version 1: a file without it has none, and an older program reading a newer file passes it over (it
// reads only the keys it knows), so the version stays.
struct DataLayout
{
    static constexpr int CurrentVersion = 1;

    struct Column
    {
        QString field;
        int position = 0;
        int width = 0;
        bool visible = true;
        bool operator==(const Column &) const = default;
    };
    struct Summary
    {
        QString field;
        QString kind; // "count" or "sum"
        QString format;
        bool operator==(const Summary &) const = default;
    };

    QVector<Column> columns;
    QString sortField; // empty: stored order
    bool sortDescending = false;
    QStringList grouping; // the item list groups by the first one
    QString filterField; // empty: no filter
    QString filterLike;
    QVector<Summary> summaries;
    struct ColumnFilter
    {
        QString field;
        QStringList values; // the values ticked (text columns)
        QStringList ranges; // the date ranges ticked, by key (DateRanges::key)
        bool operator==(const ColumnFilter &) const = default;
    };
    QVector<ColumnFilter> columnFilters;

    bool operator==(const DataLayout &) const = default;

    QByteArray toJson() const;
    enum class ReadResult { Read, Damaged, Newer };
    // Damaged: not this form at all (not JSON, no format mark, values of the wrong kind).
    static ReadResult fromJson(const QByteArray &json, DataLayout *layout);
};

// settings folder + "DataLayout.stm"
QString DataLayoutPath(const QString &settingsFolder);

// Writes the layout scrambled, replacing the file at once. Throws IoError; the old file then stays.
void SaveDataLayout(const QString &path, const DataLayout &layout);

struct LoadedDataLayout
{
    enum class Outcome { Missing, Loaded, Newer, SetAside } outcome = Outcome::Missing;
    DataLayout layout;   // when Loaded
    QString asidePath;   // when SetAside: the damaged file's new name
};
// Reads the layout file. A damaged one is renamed beside itself ("DataLayout.corrupt-<time>.stm") so that
// the next save does not destroy it, and the caller uses the designed layout. Throws IoError when the
// file exists but cannot be read or moved aside.
LoadedDataLayout LoadDataLayout(const QString &path, const QDateTime &now);
