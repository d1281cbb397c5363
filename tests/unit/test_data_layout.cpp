/*
 * Tests the scrambled layout file. SaveDataLayout writes the layout's JSON through Scrambled.
 * LoadDataLayout unscrambles and parses it, then reports Loaded, Missing, Newer or SetAside.
 * DataLayout::fromJson does the parsing on its own. LoadDataLayout takes the current time so that
 * a damaged file gets a predictable, time-stamped name when it is moved aside. The tests check
 * three things: damage of every kind moves the file aside with its bytes intact, a newer version's
 * file stays in place, and a failed save leaves the earlier file untouched.
 */
#include "core/Errors.h"
#include "core/files/Scrambler.h"
#include "items/DataLayout.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Every member gets a non-default value, and the filter pattern holds quotes, wildcards and
// non-ASCII letters, so a round trip proves that escaping and encoding survive. Other tests edit
// this layout's JSON by text search, so the Caption width of 250 and the descending sort must stay
// in step with those edits.
DataLayout sampleLayout()
{
    DataLayout layout;
    layout.columns = {{"ID", 0, 100, false}, {"Caption", 3, 250, true}, {"Group", 1, 90, false}};
    layout.sortField = "LastUsed";
    layout.sortDescending = true;
    layout.grouping = {"Favorite"};
    layout.filterField = "Caption";
    layout.filterLike = "%a_b \"quoted\" ünï%";
    layout.summaries = {{"Caption", "count", ",0 Items"}, {"ItemSize", "sum", ",0.00"}};
    return layout;
}

// Returns an empty array when the path cannot be opened as a file, which is the case for a missing
// path.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE in a void helper returns only from this helper on failure, and the calling test
// carries on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Every load gets this fixed clock, so the set-aside name is known in advance. It carries Now's
// year, month and day, then a dash, then its hour, minutes and seconds.
const QDateTime Now(QDate(2026, 3, 18), QTime(10, 30, 0));

TEST(DataLayoutFile, RoundTripsEverythingThroughTheScrambledFile)
{
    QTemporaryDir dir;
    // DataLayoutPath places the file named DataLayout.stm in the given folder.
    const QString path = DataLayoutPath(dir.path());
    EXPECT_TRUE(path.endsWith("/DataLayout.stm"));
    const DataLayout layout = sampleLayout();
    SaveDataLayout(path, layout);

    // Scrambled on disk: no readable field name, and exactly the JSON's length.
    const QByteArray onDisk = readFile(path);
    // A field name missing from the raw bytes shows they are not plain JSON. The next check shows
    // that unscrambling gives back exactly what toJson produced.
    EXPECT_FALSE(onDisk.contains("Caption"));
    EXPECT_EQ(Unscrambled(onDisk), layout.toJson());

    const LoadedDataLayout loaded = LoadDataLayout(path, Now);
    ASSERT_EQ(loaded.outcome, LoadedDataLayout::Outcome::Loaded);
    EXPECT_EQ(loaded.layout, layout);

    // No sorting, no grouping, no filter: they stay absent.
    DataLayout bare;
    bare.columns = {{"Caption", 0, 71, true}};
    SaveDataLayout(path, bare);
    // The bare layout keeps the defaults for sorting, grouping and filter, and it compares equal
    // after reloading, so absent members come back absent rather than filled in.
    EXPECT_EQ(LoadDataLayout(path, Now).layout, bare);
}

TEST(DataLayoutFile, MissingFileLeavesTheDesignedLayout)
{
    QTemporaryDir dir;
    // Missing means there was nothing to read, so the caller keeps its designed layout.
    EXPECT_EQ(LoadDataLayout(DataLayoutPath(dir.path()), Now).outcome, LoadedDataLayout::Outcome::Missing);
}

TEST(DataLayoutFile, CarriesItsVersionAndLeavesANewerFileAlone)
{
    const QByteArray json = sampleLayout().toJson();
    // toJson writes a space after each colon, and the edits in these tests rely on that exact
    // spacing because they find and replace literal text.
    EXPECT_TRUE(json.contains("\"version\": 1"));
    EXPECT_TRUE(json.contains("\"format\": \"Hoardly data layout\""));

    QTemporaryDir dir;
    const QString path = DataLayoutPath(dir.path());
    QByteArray newer = json;
    newer.replace("\"version\": 1", "\"version\": 2");
    writeFile(path, Scrambled(newer));
    const LoadedDataLayout loaded = LoadDataLayout(path, Now);
    // A version above the current one is reported as Newer, not as damage, and the file is left
    // where it was.
    EXPECT_EQ(loaded.outcome, LoadedDataLayout::Outcome::Newer);
    EXPECT_TRUE(QFile::exists(path)) << "a newer program's layout is not taken for damage";
}

// Every kind of damage: the file is moved aside under a telling name, nothing is applied, and the
// original bytes survive in the set-aside file.
TEST(DataLayoutFile, DamagedFileIsSetAsideWithItsBytesKept)
{
    const QByteArray good = sampleLayout().toJson();
    auto edited = [&](const char *from, const char *to) {
        QByteArray b = good;
        b.replace(from, to);
        return Scrambled(b);
    };
    // Each entry pairs a label, printed on failure, with the bytes written. The cases span
    // unreadable bytes, JSON under another key, and well-formed JSON whose mark, version, type or
    // value is wrong. Version zero is rejected as damage, so only the current version loads.
    const std::pair<const char *, QByteArray> damaged[] = {
        {"empty", QByteArray()},
        {"cut off", Scrambled(good.left(good.size() / 2))},
        {"plain JSON, not scrambled", good},
        {"other key", Scrambled(good, ScramblerKey{3, 5, 7})},
        {"random bytes", QByteArray("\x01\x02\x03\xff\xfe garbage", 14)},
        {"no format mark", edited("Hoardly data layout", "Something else")},
        {"version zero", edited("\"version\": 1", "\"version\": 0")},
        {"version as text", edited("\"version\": 1", "\"version\": \"1\"")},
        {"negative width", edited("\"width\": 250", "\"width\": -5")},
        {"columns not a list", edited("\"columns\": [", "\"columns\": {\"x\": [")},
        {"bad sort order", edited("\"descending\"", "\"sideways\"")},
        {"JSON array", Scrambled("[1, 2, 3]")},
    };
    // Each case gets a fresh temporary folder because every case uses the same Now and so the same
    // aside name; sharing one folder could make the names collide.
    for (const auto &[what, bytes] : damaged) {
        QTemporaryDir dir;
        const QString path = DataLayoutPath(dir.path());
        writeFile(path, bytes);
        const LoadedDataLayout loaded = LoadDataLayout(path, Now);
        EXPECT_EQ(loaded.outcome, LoadedDataLayout::Outcome::SetAside) << what;
        EXPECT_FALSE(QFile::exists(path)) << what;
        // startsWith leaves room for anything the loader appends after the time stamp.
        EXPECT_TRUE(QFileInfo(loaded.asidePath).fileName().startsWith("DataLayout.corrupt-20260318-103000")) << what;
        EXPECT_EQ(readFile(loaded.asidePath), bytes) << what;
        // A set-aside load returns a default layout, so nothing from the damaged file is applied.
        EXPECT_EQ(loaded.layout, DataLayout()) << what;
    }
}

TEST(DataLayoutFile, AFolderInThePlaceOfTheFileIsMovedAsideToo)
{
    QTemporaryDir dir;
    const QString path = DataLayoutPath(dir.path());
    // mkpath puts a directory where the file should be. Loading must move that directory aside
    // too, or the save that follows could not create the file.
    ASSERT_TRUE(QDir().mkpath(path));
    const LoadedDataLayout loaded = LoadDataLayout(path, Now);
    EXPECT_EQ(loaded.outcome, LoadedDataLayout::Outcome::SetAside);
    EXPECT_TRUE(QFileInfo(loaded.asidePath).isDir());
    // The next save works.
    SaveDataLayout(path, sampleLayout());
    EXPECT_EQ(LoadDataLayout(path, Now).outcome, LoadedDataLayout::Outcome::Loaded);
}

TEST(DataLayoutFile, UnknownFieldsAreReadAndLeftToTheList)
{
    DataLayout layout = sampleLayout();
    layout.columns.append({"ColumnOfTheFuture", 12, 40, true});
    layout.grouping = {"NoSuchField"};
    DataLayout read;
    // fromJson fills the out-parameter and returns a ReadResult. Unknown column and grouping names
    // are kept as read, leaving it to the list to pass them over.
    ASSERT_EQ(DataLayout::fromJson(layout.toJson(), &read), DataLayout::ReadResult::Read);
    EXPECT_EQ(read, layout);
}

TEST(DataLayoutFile, ASaveThatFailsKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = DataLayoutPath(dir.path());
    SaveDataLayout(path, sampleLayout());
    const QByteArray before = readFile(path);
    // Saving into a folder that does not exist throws IoError, and the file saved earlier still
    // reads back byte for byte.
    EXPECT_THROW(SaveDataLayout(QDir(dir.path()).filePath("missing-folder/DataLayout.stm"), sampleLayout()), IoError);
    EXPECT_EQ(readFile(path), before);
}

// Column filters ride along in the same version: a file without them (written before they existed) reads
// as before, one with them round-trips, and damaged ones are damage like any other value of a wrong kind.
TEST(DataLayoutFile, ColumnFiltersAreOptionalWithinTheSameVersion)
{
    const DataLayout plain = sampleLayout();
    // toJson omits the columnFilters key while the list is empty, and such a file reads back with
    // an empty filter list.
    EXPECT_FALSE(plain.toJson().contains("columnFilters")) << "nothing written while there are none";
    DataLayout read;
    ASSERT_EQ(DataLayout::fromJson(plain.toJson(), &read), DataLayout::ReadResult::Read);
    EXPECT_TRUE(read.columnFilters.isEmpty());

    DataLayout filtered = sampleLayout();
    // Each column filter holds a field name, a list of values (an empty string among them) and a
    // list of range keys.
    filtered.columnFilters = {{"CopiedFrom", {"Mail", ""}, {}}, {"LastUsed", {}, {"today", "lastWeek"}}};
    const QByteArray json = filtered.toJson();
    EXPECT_TRUE(json.contains("\"version\": 1"));
    ASSERT_EQ(DataLayout::fromJson(json, &read), DataLayout::ReadResult::Read);
    EXPECT_EQ(read, filtered);

    // Parses the readable JSON, replaces only its columnFilters value and serialises it again, so
    // each damaged case differs from a good file in that one key.
    auto withFilters = [&](const QJsonValue &filters) {
        QJsonObject root = QJsonDocument::fromJson(json).object();
        root.insert("columnFilters", filters);
        return QJsonDocument(root).toJson();
    };
    const std::pair<const char *, QJsonValue> damaged[] = {
        {"not a list", QJsonObject{{"field", "Group"}}},
        {"an entry that is no object", QJsonArray{17}},
        {"a field that is no text", QJsonArray{QJsonObject{{"field", 3}}}},
        {"a value that is no text", QJsonArray{QJsonObject{{"field", "Group"}, {"values", QJsonArray{"a", 17}}}}},
        {"ranges that are no list", QJsonArray{QJsonObject{{"field", "LastUsed"}, {"ranges", "today"}}}},
    };
    // A filter value of any wrong JSON type makes the whole read Damaged, not just that filter.
    for (const auto &[what, filters] : damaged)
        EXPECT_EQ(DataLayout::fromJson(withFilters(filters), &read), DataLayout::ReadResult::Damaged) << what;
    // Unknown fields and range names are read; the list passes them over.
    ASSERT_EQ(DataLayout::fromJson(withFilters(QJsonArray{QJsonObject{{"field", "Nope"}, {"ranges", QJsonArray{"someday"}}}}), &read),
              DataLayout::ReadResult::Read);
    // The unknown field and the unknown range key are still read, which gives exactly one filter
    // entry.
    EXPECT_EQ(read.columnFilters.size(), 1);
}
}
