/*
 * Converts the item table to a JSON array and back for the export and import commands. ItemsToJson
 * writes every field of each stored record through toJson and adds a day-count key for each
 * date-time field. ItemsFromJson parses the text and hands each object to readItem, which looks
 * every key up in jsonKeys and checks its value with fromJson. One bad item or field rejects the
 * whole text, and the output vector is filled only after every item has been read.
 */
#include "JsonItems.h"

#include "core/DateTime.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {
const QString kDaysSuffix = QStringLiteral("Days");

// The day count goes through DayTime into a local date-time written to the whole second with no
// zone; a count that gives no valid date becomes null.
QJsonValue dateText(const QVariant &days)
{
    if (!days.isValid())
        return QJsonValue::Null;
    const QDateTime dt = DayTime::toDateTime(days.toDouble());
    return dt.isValid() ? QJsonValue(dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))) : QJsonValue(QJsonValue::Null);
}

QJsonValue toJson(FieldType type, const QVariant &v)
{
    // An invalid QVariant, an empty field, becomes null whatever the type.
    if (!v.isValid())
        return QJsonValue::Null;
    switch (type) {
    case FieldType::AutoInc:
    case FieldType::Integer:
        return v.toInt();
    case FieldType::LargeInt:
        return qint64(v.toLongLong());
    case FieldType::DateTime:
        return dateText(v);
    case FieldType::Float:
        return v.toDouble();
    case FieldType::Boolean:
        return v.toBool();
    case FieldType::String:
    case FieldType::WideMemo:
        return v.toString();
    }
    return QJsonValue::Null;
}

// One JSON value in the type of its field; false when it is of another kind.
bool fromJson(FieldType type, const QJsonValue &v, QVariant *out)
{
    // Null is accepted for every type and leaves the field empty.
    if (v.isNull()) {
        *out = QVariant();
        return true;
    }
    switch (type) {
    case FieldType::AutoInc:
    case FieldType::Integer:
    case FieldType::LargeInt: {
        // Whole numbers only: 3 and 3.0 pass, 3.5 fails, and text such as "3" is the wrong kind.
        if (!v.isDouble() || v.toDouble() != std::floor(v.toDouble()))
            return false;
        const qint64 i = v.toInteger();
        if (type == FieldType::LargeInt) {
            *out = i;
            return true;
        }
        // AutoInc and Integer must fit 32 bits, so 2147483648 is rejected, while a LargeInt field
        // takes it.
        if (i < INT32_MIN || i > INT32_MAX)
            return false;
        *out = int(i);
        return true;
    }
    case FieldType::DateTime: {
        if (!v.isString())
            return false;
        // Accepts ISO 8601 text such as the export's "yyyy-MM-ddTHH:mm:ss"; text that does not
        // parse fails the field.
        const QDateTime dt = QDateTime::fromString(v.toString(), Qt::ISODate);
        if (!dt.isValid())
            return false;
        *out = DayTime::fromDateTime(dt);
        return true;
    }
    case FieldType::Float:
        if (!v.isDouble())
            return false;
        *out = v.toDouble();
        return true;
    case FieldType::Boolean:
        if (!v.isBool())
            return false;
        *out = v.toBool();
        return true;
    case FieldType::String:
    case FieldType::WideMemo:
        if (!v.isString())
            return false;
        *out = v.toString();
        return true;
    }
    return false;
}

// Maps one JSON key to its field.
struct JsonKey
{
    ItemField field;
    bool days; // the raw day count of a date-time field
};

// Every key an item object may have: the field names, and name + "Days" for the date-time fields.
const QHash<QString, JsonKey> &jsonKeys()
{
    // Built once on first use; a date-time field named X gets the keys X and XDays, and every
    // other field gets only its name.
    static const QHash<QString, JsonKey> keys = [] {
        QHash<QString, JsonKey> k;
        const auto &defs = ItemFieldDefs();
        for (size_t f = 0; f < defs.size(); ++f) {
            k.insert(defs[f].name, JsonKey{ItemField(f), false});
            if (defs[f].type == FieldType::DateTime)
                k.insert(defs[f].name + kDaysSuffix, JsonKey{ItemField(f), true});
        }
        return k;
    }();
    return keys;
}

bool readItem(const QJsonObject &object, ImportedItem *item, QString *problem)
{
    const auto &defs = ItemFieldDefs();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // Keys must match exactly; an unknown key fails the item.
        const auto key = jsonKeys().constFind(it.key());
        if (key == jsonKeys().cend()) {
            *problem = QStringLiteral("unknown field \"%1\"").arg(it.key());
            return false;
        }
        QVariant value;
        bool ok = true;
        if (key->days) {
            // The day-count key takes any number as it is, with no range check, or null for an
            // empty field.
            ok = it.value().isNull() || it.value().isDouble();
            if (it.value().isDouble())
                value = it.value().toDouble();
        } else {
            ok = fromJson(defs[size_t(key->field)].type, it.value(), &value);
        }
        if (!ok) {
            *problem = QStringLiteral("field \"%1\" has a value of the wrong kind").arg(it.key());
            return false;
        }
        // Imported items get new IDs; of a date-time given both ways the exact day count wins over the
        // text, which holds whole seconds only.
        if (key->field == fID || (!key->days && defs[size_t(key->field)].type == FieldType::DateTime
                                  && object.contains(it.key() + kDaysSuffix)))
            continue;
        item->values.emplace_back(key->field, value);
    }
    return true;
}
} // namespace

QByteArray ItemsToJson(const ItemTable &table)
{
    const auto &defs = ItemFieldDefs();
    QJsonArray array;
    // Only stored records are written, in stored order, and each object carries every field, with
    // empty ones as null.
    for (int row = 0; row < table.storedCount(); ++row) {
        const ItemRecord &rec = table.storedRecord(row);
        QJsonObject object;
        for (size_t f = 0; f < defs.size(); ++f) {
            object.insert(defs[f].name, toJson(defs[f].type, rec.values[f]));
            if (defs[f].type == FieldType::DateTime)
                object.insert(defs[f].name + kDaysSuffix, rec.values[f].isValid() ? QJsonValue(rec.values[f].toDouble()) : QJsonValue(QJsonValue::Null));
        }
        array.append(object);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

bool ItemsFromJson(const QByteArray &json, std::vector<ImportedItem> *items, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    // offset is the position in the input where parsing stopped.
    if (doc.isNull()) {
        *error = QStringLiteral("not valid JSON at offset %1: %2").arg(parseError.offset).arg(parseError.errorString());
        return false;
    }
    if (!doc.isArray()) {
        *error = QStringLiteral("the JSON text is not an array of items");
        return false;
    }
    std::vector<ImportedItem> result;
    const QJsonArray array = doc.array();
    result.reserve(size_t(array.size()));
    // Items are numbered from 1 in messages; an empty array succeeds with no items.
    for (qsizetype i = 0; i < array.size(); ++i) {
        if (!array[i].isObject()) {
            *error = QStringLiteral("item %1 is not an object").arg(i + 1);
            return false;
        }
        ImportedItem item;
        QString problem;
        if (!readItem(array[i].toObject(), &item, &problem)) {
            *error = QStringLiteral("item %1: %2").arg(i + 1).arg(problem);
            return false;
        }
        result.push_back(std::move(item));
    }
    *items = std::move(result);
    return true;
}
