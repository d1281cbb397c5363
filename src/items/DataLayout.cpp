/*
 * Turns the item table's layout into indented JSON and back, and saves and loads it as a scrambled
 * file written atomically. fromJson checks the format mark and version first, then validates each
 * section in turn, returning Damaged at the first value of the wrong kind. LoadDataLayout combines
 * the file steps with that parse and moves a damaged or misplaced file aside instead of letting a
 * later save overwrite it.
 */
#include "DataLayout.h"

#include "core/files/AtomicFile.h"
#include "core/files/FileHelpers.h"
#include "core/files/Scrambler.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
const QString FormatMark = QStringLiteral("Hoardly data layout");

bool isText(const QJsonValue &v)
{
    return v.isString();
}

// A whole number that fits in an int.
bool isWhole(const QJsonValue &v)
{
    // toInt(-1) yields -1 unless the number is an integer that fits in an int, so comparing it
    // back to the double rejects fractions and out-of-range values, and the >= 0 test rejects
    // negatives, -1 included. Example: 71 passes, 71.5 and -3 fail.
    return v.isDouble() && v.toDouble() == double(v.toInt(-1)) && v.toInt(-1) >= 0;
}
}

QByteArray DataLayout::toJson() const
{
    QJsonArray columnArray;
    for (const Column &c : columns)
        columnArray.append(QJsonObject{{"field", c.field}, {"position", c.position}, {"width", c.width}, {"visible", c.visible}});
    QJsonArray summaryArray;
    for (const Summary &s : summaries)
        summaryArray.append(QJsonObject{{"field", s.field}, {"kind", s.kind}, {"format", s.format}});
    QJsonObject root{{"format", FormatMark},
                     {"version", CurrentVersion},
                     {"columns", columnArray},
                     {"grouping", QJsonArray::fromStringList(grouping)},
                     {"summaries", summaryArray}};
    // An empty sort field is written as null rather than left out, since fromJson requires the key
    // to be present.
    root.insert("sorting", sortField.isEmpty() ? QJsonValue()
                                               : QJsonObject{{"field", sortField},
                                                             {"order", sortDescending ? "descending" : "ascending"}});
    // Column filters are left out entirely when there are none; a filter's values and ranges are
    // each omitted when empty, which readTexts accepts on the way back.
    if (!columnFilters.isEmpty()) {
        QJsonArray filterArray;
        for (const ColumnFilter &f : columnFilters) {
            QJsonObject o{{"field", f.field}};
            if (!f.values.isEmpty())
                o.insert("values", QJsonArray::fromStringList(f.values));
            if (!f.ranges.isEmpty())
                o.insert("ranges", QJsonArray::fromStringList(f.ranges));
            filterArray.append(o);
        }
        root.insert("columnFilters", filterArray);
    }
    root.insert("filter", filterField.isEmpty() ? QJsonValue() : QJsonObject{{"field", filterField}, {"like", filterLike}});
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

DataLayout::ReadResult DataLayout::fromJson(const QByteArray &json, DataLayout *layout)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // Parse errors and a top level that is not an object both count as damage, not as a newer
    // file.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return ReadResult::Damaged;
    const QJsonObject root = document.object();
    if (root.value("format").toString() != FormatMark || !isWhole(root.value("version")) || root.value("version").toInt() < 1)
        return ReadResult::Damaged;
    // Only a well-marked file with a higher version is Newer; this test comes before any section
    // is read, so newer content is never checked for damage.
    if (root.value("version").toInt() > CurrentVersion)
        return ReadResult::Newer;

    // Sections are collected into a local layout and moved into *layout only after every check has
    // passed, so a failed read leaves the caller's layout untouched.
    DataLayout read;
    const QJsonValue columns = root.value("columns");
    if (!columns.isArray())
        return ReadResult::Damaged;
    for (const QJsonValue &value : columns.toArray()) {
        // toObject on a non-object gives an empty object; the isObject test in the condition still
        // rejects such an entry.
        const QJsonObject c = value.toObject();
        if (!value.isObject() || !isText(c.value("field")) || !isWhole(c.value("position")) || !isWhole(c.value("width"))
            || !c.value("visible").isBool())
            return ReadResult::Damaged;
        read.columns.append({c.value("field").toString(), c.value("position").toInt(), c.value("width").toInt(),
                             c.value("visible").toBool()});
    }
    const QJsonValue sorting = root.value("sorting");
    if (sorting.isObject()) {
        const QJsonObject s = sorting.toObject();
        const QString order = s.value("order").toString();
        if (!isText(s.value("field")) || (order != "ascending" && order != "descending"))
            return ReadResult::Damaged;
        read.sortField = s.value("field").toString();
        read.sortDescending = order == "descending";
    } else if (!sorting.isNull()) {
        return ReadResult::Damaged;
    }
    const QJsonValue grouping = root.value("grouping");
    if (!grouping.isArray())
        return ReadResult::Damaged;
    for (const QJsonValue &field : grouping.toArray()) {
        if (!field.isString())
            return ReadResult::Damaged;
        read.grouping.append(field.toString());
    }
    const QJsonValue filter = root.value("filter");
    if (filter.isObject()) {
        const QJsonObject f = filter.toObject();
        if (!isText(f.value("field")) || !isText(f.value("like")))
            return ReadResult::Damaged;
        read.filterField = f.value("field").toString();
        read.filterLike = f.value("like").toString();
    } else if (!filter.isNull()) {
        return ReadResult::Damaged;
    }
    // Optional: files written before column filters have none.
    const QJsonValue columnFilters = root.value("columnFilters");
    if (columnFilters.isArray()) {
        // An absent key gives an empty list; a present one must be an array of strings, so an
        // explicit null there is damage.
        auto readTexts = [](const QJsonValue &v, QStringList *out) {
            if (v.isUndefined())
                return true;
            if (!v.isArray())
                return false;
            for (const QJsonValue &t : v.toArray()) {
                if (!t.isString())
                    return false;
                out->append(t.toString());
            }
            return true;
        };
        for (const QJsonValue &value : columnFilters.toArray()) {
            const QJsonObject f = value.toObject();
            ColumnFilter columnFilter;
            if (!value.isObject() || !isText(f.value("field")) || !readTexts(f.value("values"), &columnFilter.values)
                || !readTexts(f.value("ranges"), &columnFilter.ranges))
                return ReadResult::Damaged;
            columnFilter.field = f.value("field").toString();
            read.columnFilters.append(columnFilter);
        }
    } else if (!columnFilters.isUndefined() && !columnFilters.isNull()) {
        return ReadResult::Damaged;
    }
    const QJsonValue summaries = root.value("summaries");
    if (!summaries.isArray())
        return ReadResult::Damaged;
    for (const QJsonValue &value : summaries.toArray()) {
        const QJsonObject s = value.toObject();
        if (!value.isObject() || !isText(s.value("field")) || !isText(s.value("kind")) || !isText(s.value("format")))
            return ReadResult::Damaged;
        read.summaries.append({s.value("field").toString(), s.value("kind").toString(), s.value("format").toString()});
    }
    *layout = std::move(read);
    return ReadResult::Read;
}

QString DataLayoutPath(const QString &settingsFolder)
{
    return QDir(settingsFolder).filePath(QStringLiteral("DataLayout.stm"));
}

void SaveDataLayout(const QString &path, const DataLayout &layout)
{
    WriteFileAtomically(path, Scrambled(layout.toJson()));
}

LoadedDataLayout LoadDataLayout(const QString &path, const QDateTime &now)
{
    LoadedDataLayout loaded;
    // Nothing at all under the path leaves the outcome Missing with a default layout.
    if (!QFileInfo(path).isFile()) {
        if (QFileInfo::exists(path)) {
            // A folder or something else under the file's name: keep it, but out of the way.
            loaded.asidePath = AsideFileName(path, QStringLiteral("corrupt"), now);
            MoveAside(path, loaded.asidePath);
            loaded.outcome = LoadedDataLayout::Outcome::SetAside;
        }
        return loaded;
    }
    // Newer leaves the file in place and the layout at its default, because fromJson writes
    // nothing unless the read succeeds.
    switch (DataLayout::fromJson(Unscrambled(ReadWholeFile(path)), &loaded.layout)) {
    case DataLayout::ReadResult::Read:
        loaded.outcome = LoadedDataLayout::Outcome::Loaded;
        break;
    case DataLayout::ReadResult::Newer:
        loaded.outcome = LoadedDataLayout::Outcome::Newer;
        break;
    case DataLayout::ReadResult::Damaged:
        // Moving the file aside before returning means the next save writes a fresh file rather
        // than replacing the damaged one.
        loaded.asidePath = AsideFileName(path, QStringLiteral("corrupt"), now);
        MoveAside(path, loaded.asidePath);
        loaded.outcome = LoadedDataLayout::Outcome::SetAside;
        loaded.layout = {};
        break;
    }
    return loaded;
}
