#pragma once
#include "core/repository/ItemTable.h"

#include <QByteArray>
#include <QString>
#include <vector>

// The JSON form of items used by "export --json" and "import": an array with one object per item in
// stored order, every field under its name. Date-times appear twice: as ISO 8601 local time to the second
// under the field's name, and as the raw day count under name + "Days". Booleans are JSON booleans and
// null values null.

QByteArray ItemsToJson(const ItemTable &table);

// The values of each item read back (the "ID" is dropped; absent fields stay absent, so that a new record's
// defaults apply). Returns false and a message naming the item and field when the text is not of this
// form; then nothing is returned.
struct ImportedItem
{
    std::vector<std::pair<ItemField, QVariant>> values;
};
bool ItemsFromJson(const QByteArray &json, std::vector<ImportedItem> *items, QString *error);
