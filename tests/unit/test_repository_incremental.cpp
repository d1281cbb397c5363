// Saves write only the changes since the last one (to the journal) or, now and then, the whole file; after
// any sequence of changes, saves, failures and folder switches the files must read back into the table.
#include "core/files/AtomicFile.h"
#include "core/Errors.h"
#include "core/repository/Repository.h"
#include "core/files/Scrambler.h"
#include "core/SharedState.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "support/FileSizeLimit.h"

namespace {
// Fixture over a repository in a temporary program folder, with a second temporary folder to
// switch to; its helpers make random appends, edits, touches and deletes, and expectFileIsFullSave
// compares the files on disk with the table.
class IncrementalSaveTest : public ::testing::Test
{
protected:
    IncrementalSaveTest()
    {
        state.folders = Folders::forProgramFolder(m_dir.path());
        QDir().mkpath(state.folders.settings);
        // The two folders a folder switch picks between, the first being the program's settings
        // folder.
        m_folders[0] = state.folders.settings;
        // The trailing slash keeps this folder in the same form as the settings folder it swaps
        // with.
        m_folders[1] = m_other.path() + QLatin1Char('/');
        // From here on each table change goes through the repository hooks, and the check after
        // every step depends on them.
        AttachRepositoryHooks(state);
    }
    ItemTable &table() { return state.items; }
    QString path() const { return RepositoryFilePath(state.folders.settings); }

    // The repository file and its journal read back into the table's records and next ID.
    void expectFileIsFullSave(const std::string &step)
    {
        SCOPED_TRACE(step);
        const StoredPacket back = ReadRepositoryFile(path());
        // Counts are asserted first so that indexing back.records below stays in range.
        ASSERT_EQ(int(back.records.size()), table().storedCount());
        for (int row = 0; row < table().storedCount(); ++row)
            for (int f = 0; f < ItemFieldCount; ++f)
                ASSERT_EQ(back.records[size_t(row)].values[size_t(f)], table().storedRecord(row).values[size_t(f)])
                    << "row " << row << " field " << f;
        // The next ID is compared as well, so an ID taken by a deleted record must survive in the
        // files.
        ASSERT_EQ(back.nextId, table().nextId());
    }

    QVariant randomText(std::mt19937 &rng)
    {
        // One kind in ten gives a null value; kind 9 may pick any of the eight lengths, the others
        // only the first six (at most 300 characters).
        const int kind = int(rng() % 10);
        if (kind == 0)
            return QVariant();
        static const int lengths[] = {0, 1, 7, 40, 150, 300, 2000, 20000};
        const int length = lengths[rng() % (kind == 9 ? 8 : 6)];
        // One string in four is wide: about one character in eight lies in 0x100 to 0x40FF, the
        // rest lie in 0x20 to 0xFE.
        const bool wide = rng() % 4 == 0;
        QString s(length, Qt::Uninitialized);
        for (QChar &c : s)
            c = QChar(char16_t(wide && rng() % 8 == 0 ? 0x100 + rng() % 0x4000 : 0x20 + rng() % 0xDF));
        return s;
    }
    QVariant randomNumber(std::mt19937 &rng, ItemField field)
    {
        // One value in six is null; otherwise the field's type decides, and any type not listed
        // gets a multiple of 1/7 below 100000/7.
        if (rng() % 6 == 0)
            return QVariant();
        switch (ItemFieldDefs()[size_t(field)].type) {
        case FieldType::Integer:
            return int(rng() % 1000) - 500;
        case FieldType::LargeInt:
            // The shift of up to 29 bits gives values that need more than 32 bits.
            return qint64(rng()) << (rng() % 30);
        case FieldType::Boolean:
            return rng() % 2 == 0;
        default:
            return double(int(rng() % 100000)) / 7.0;
        }
    }
    // A random choice of fields of a record being added or changed.
    ItemFieldValues randomFields(std::mt19937 &rng)
    {
        ItemFieldValues values;
        // Field 0 is never chosen; each other field is picked with a chance of one in three.
        for (int f = 1; f < ItemFieldCount; ++f) {
            if (rng() % 3 != 0)
                continue;
            const ItemField field = ItemField(f);
            const FieldType type = ItemFieldDefs()[size_t(f)].type;
            values.emplace_back(field, type == FieldType::String || type == FieldType::WideMemo ? randomText(rng) : randomNumber(rng, field));
        }
        return values;
    }
    void appendRandom(std::mt19937 &rng)
    {
        ItemRecord item;
        // The content is always set, though randomFields may pick the content field too and
        // overwrite it.
        item.values[fTheContent] = randomText(rng);
        for (const auto &[field, value] : randomFields(rng))
            item.values[field] = value;
        table().appendItem(std::move(item));
    }
    // The ID of a random record, -1 when there is none. In an ordering (and a filter), as a view picks it.
    int randomId(std::mt19937 &rng, const QString &ordering = {}, const ItemTable::Filter &filter = {})
    {
        const std::vector<int> ids = table().orderedIds(ordering, filter);
        if (ids.empty())
            return -1;
        // Most changes hit the newest record, as captures do.
        if (rng() % 2 == 0 && ordering.isEmpty())
            return ids.back();
        return ids[rng() % ids.size()];
    }
    void editRandom(std::mt19937 &rng, int id)
    {
        if (id < 0)
            return;
        if (rng() % 2 == 0) // the touch of a reuse
            table().touchItem(id, double(rng() % 50000));
        else
            table().updateItem(id, randomFields(rng));
    }
    void editRandom(std::mt19937 &rng) { editRandom(rng, randomId(rng)); }
    void removeRandom(std::mt19937 &rng)
    {
        if (const int id = randomId(rng); id >= 0)
            table().deleteItems({id});
    }
    void randomChange(std::mt19937 &rng)
    {
        // Ops 0 and 1 append, so the table grows on average while it also gets edits and deletes.
        const int op = int(rng() % 4);
        if (op <= 1)
            appendRandom(rng);
        else if (op == 2)
            editRandom(rng);
        else
            removeRandom(rng);
    }

    QTemporaryDir m_dir;
    QTemporaryDir m_other;
    QString m_folders[2];
    // Declared after both temporary folders, so it is built after them and destroyed before they
    // are removed.
    SharedState state;
};
} // namespace

// For three seeds, 300 starting records are saved in one go, then 300 random steps follow, each
// checked against the files.
TEST_F(IncrementalSaveTest, RandomChangesAlwaysWriteWhatAFullSaveWrites)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        std::mt19937 rng(seed);
        table().clear();
        // A start large enough that a full scramble runs in parallel segments and keeps states all over.
        {
            // With the hooks off the 300 appends are not saved one by one; the explicit save below
            // writes them together.
            ItemTableHooksSuspended off(table());
            for (int n = 0; n < 300; ++n)
                appendRandom(rng);
        }
        SaveRepository(state);
        ASSERT_NO_FATAL_FAILURE(expectFileIsFullSave("the start"));
        for (int step = 0; step < 300; ++step) {
            // Of 20 values, 7 append, 4 edit, 2 delete, 13 to 17 each pick one special case, and
            // 18 and 19 a failed write.
            const int op = int(rng() % 20);
            std::string what;
            if (op < 7) {
                what = "append";
                appendRandom(rng);
            } else if (op < 11) {
                what = "edit";
                editRandom(rng);
            } else if (op < 13) {
                what = "delete";
                removeRandom(rng);
            } else if (op == 13) {
                what = "bulk change with the hooks off";
                {
                    ItemTableHooksSuspended off(table());
                    for (int n = int(rng() % 12); n > 0; --n)
                        randomChange(rng);
                }
                // Must follow the scope that suspends the hooks; without it the check below would
                // find the files behind the table.
                table().afterBulkChange();
            } else if (op == 14) {
                what = "replace all";
                std::vector<ItemRecord> records;
                // About two records in three are kept, in stored order.
                for (int row = 0; row < table().storedCount(); ++row)
                    if (rng() % 3 != 0)
                        records.push_back(table().storedRecord(row));
                table().replaceAll(std::move(records));
                SaveRepository(state);
            } else if (op == 15) {
                what = "ordering and filter"; // stored rows no longer match view positions
                static const char *indexes[] = {"", "lastused", "mostused", "checklimits"};
                // An empty ordering means no ordering, in which randomId may also take the newest
                // record.
                const QString ordering = QString::fromLatin1(indexes[rng() % 4]);
                ItemTable::Filter filter;
                if (rng() % 2 == 0)
                    filter = [](const ItemRecord &r) { return r.values[fTimesUsed].toLongLong() % 2 == 0; };
                editRandom(rng, randomId(rng, ordering, filter));
            } else if (op == 16) {
                what = "working folder switch";
                // path() follows the settings folder, so the check reads the files in whichever
                // folder is now active.
                state.folders.settings = m_folders[rng() % 2];
                SaveRepository(state);
            } else if (op == 17) {
                what = "change of no record, then save without change";
                // nextId() has not been given to any record yet, so this update matches none.
                table().updateItem(table().nextId(), {{fTheContent, QStringLiteral("never stored")}});
                SaveRepository(state);
            } else {
                what = "failed write, then the next save";
                {
                    // A 64-byte limit makes the change's write fail; the IoError is expected and
                    // swallowed, and the save after the limit's scope must still bring the files
                    // up to date.
                    FileSizeLimit limit(64);
                    try {
                        randomChange(rng);
                    } catch (const IoError &) {
                    }
                }
                SaveRepository(state);
            }
            // The trace names the seed, the step and the kind of op, so a failure can be replayed.
            ASSERT_NO_FATAL_FAILURE(expectFileIsFullSave("seed " + std::to_string(seed) + " step " + std::to_string(step) + ": " + what));
        }
        // Also a loaded table saves what a full save writes.
        LoadRepository(state);
        // The hooks stay attached across the load, so this edit is saved on top of the loaded
        // files.
        editRandom(rng);
        ASSERT_NO_FATAL_FAILURE(expectFileIsFullSave("after load"));
    }
}

// Writes a packet of format version 1 by hand, loads it, and checks that the first save afterwards
// writes the current version.
TEST_F(IncrementalSaveTest, FileOfTheFirstFormatVersionStillLoads)
{
    std::vector<std::vector<QVariant>> rows;
    for (int id : {4, 9, 10}) {
        std::vector<QVariant> row(ItemFieldCount);
        row[fID] = id;
        row[fTheContent] = QStringLiteral("content %1 \u263A").arg(id);
        row[fLastUsed] = 46000.5 + id;
        // A shift of 33 bits needs a 64-bit stored value.
        row[fTimesUsed] = qint64(id) << 33;
        row[fEventType] = 0;
        rows.push_back(row);
    }
    const QByteArray first = EncodeItemPacket(ItemFieldDefs(), rows, 1);
    // The version is read from bytes 8 to 11, least significant byte first.
    ASSERT_EQ(first.mid(8, 4), QByteArray("\x01\x00\x00\x00", 4));
    WriteFileAtomically(path(), Scrambled(first));

    LoadRepository(state);
    ASSERT_EQ(table().storedCount(), 3);
    for (int row = 0; row < 3; ++row)
        for (int f = 0; f < ItemFieldCount; ++f)
            EXPECT_EQ(table().storedRecord(row).values[size_t(f)], rows[size_t(row)][size_t(f)]) << row << " " << f;
    // The highest ID is 10, so the next ID is 11.
    EXPECT_EQ(table().nextId(), 11);

    // The next save writes the current version, with the same records.
    table().deleteItems({10});
    rows.pop_back();
    const QByteArray current = Unscrambled(ReadWholeFile(path()));
    // Version 4 at the same offset is expected here.
    EXPECT_EQ(current.mid(8, 4), QByteArray("\x04\x00\x00\x00", 4));
    // ID 10 stays taken although its item is gone; the file holds the first journal change.
    EXPECT_EQ(current, EncodeItemPacket(ItemFieldDefs(), rows, kItemPacketVersion, 11, 1));
    ASSERT_NO_FATAL_FAILURE(expectFileIsFullSave("after the first save"));
}
