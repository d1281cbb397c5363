/*
 * Tests how the item repository file is loaded, converted, saved and set aside when damaged. The
 * fixture gives each test a temporary program folder, a fake prompt sink that collects messages,
 * and a fixed clock, so file names built from the time are predictable. Tests either plant a
 * packet by hand (EncodeItemPacket, then Scrambled, then an atomic write) and call LoadRepository,
 * or edit the table with the save hooks attached. They then check both the in-memory table and
 * what ReadRepositoryFile finds on disk. Hooks must be attached before the edits whose saves a
 * test expects.
 */
#include "core/Errors.h"
#include "core/SharedState.h"
#include "core/files/AtomicFile.h"
#include "core/files/Scrambler.h"
#include "core/repository/Repository.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsKeys.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include "support/FakePrompts.h"
#include "support/FileSizeLimit.h"

namespace {
class RepositoryTest : public ::testing::Test
{
protected:
    // Members are built in declaration order, so m_dir exists before its path is used here. They
    // are destroyed in reverse, so state, which keeps a pointer to prompts, is gone before prompts
    // is.
    RepositoryTest()
    {
        state.folders = Folders::forProgramFolder(m_dir.path());
        // The settings folder must exist before any save or load writes into it.
        QDir().mkpath(state.folders.settings);
        state.prompts = &prompts;
        // A constant clock makes every time-derived name the same within a test, unless a test
        // replaces this lambda.
        state.now = [] { return QDateTime(QDate(2026, 12, 13), QTime(10, 15, 0)); };
    }
    QString repositoryPath() const { return RepositoryFilePath(state.folders.settings); }
    // Plants a file exactly as the loader reads it, which lets tests write older layouts and
    // hand-made packets.
    void writePlainPacket(const QByteArray &plain) { WriteFileAtomically(repositoryPath(), Scrambled(plain)); }
    // A fresh state over the same folders, loaded from the file.
    std::unique_ptr<SharedState> reloaded()
    {
        // Copies folders, prompts and clock so the fresh state reads the same file and names
        // things the same way. The result reflects only what reached the disk, not what the
        // fixture's table holds.
        auto fresh = std::make_unique<SharedState>();
        fresh->folders = state.folders;
        fresh->prompts = &prompts;
        fresh->now = state.now;
        LoadRepository(*fresh);
        return fresh;
    }
    // The caption is the first 20 characters of the content. With hooks attached, appendItem also
    // saves the file.
    void addText(const QString &content)
    {
        ItemTable &t = state.items;
        ItemRecord newItem;
        newItem.values[fCaption] = content.left(20);
        newItem.values[fTheContent] = content;
        t.appendItem(std::move(newItem));
    }

    QTemporaryDir m_dir;
    FakePrompts prompts;
    SharedState state;
};

// Fills each field it names with a value that a narrow or lossy encoding would change: non-Latin
// text, a 2^40 count that needs 64 bits, a double with many digits, a negative double, booleans
// and small integers.
ItemRecord fullRecord(int id, const QString &content)
{
    ItemRecord r;
    r.values[fID] = id;
    r.values[fCaption] = QStringLiteral("caption \u00e9\u4e2d");
    r.values[fTheContent] = content;
    r.values[fLastUsed] = 46369.4270833333;
    r.values[fCopiedFrom] = QStringLiteral("Editor \u2014 file.txt");
    r.values[fGroup] = QStringLiteral("Work");
    r.values[fContentType] = 7;
    r.values[fProtected] = true;
    r.values[fFavorite] = false;
    r.values[fTimesUsed] = qint64(1) << 40;
    r.values[fApplicationName] = QStringLiteral("kate");
    r.values[fReminderDate] = -1.25;
    r.values[fItemSize] = 0.0068359375;
    r.values[fWithReminder] = 4;
    r.values[fEventType] = 2;
    return r;
}

// A null value must stay null, so validity is compared first. Set values are compared in their
// toString form, and the failing field's name is attached to the message. ASSERT_EQ here leaves
// only this helper, not the calling test.
void expectSameRecord(const ItemRecord &a, const ItemRecord &b)
{
    for (int f = 0; f < ItemFieldCount; ++f) {
        const auto &name = ItemFieldDefs()[size_t(f)].name;
        ASSERT_EQ(a.values[size_t(f)].isValid(), b.values[size_t(f)].isValid()) << name.toStdString();
        if (a.values[size_t(f)].isValid()) {
            EXPECT_EQ(a.values[size_t(f)].toString(), b.values[size_t(f)].toString()) << name.toStdString();
        }
    }
}

// The current structure without some fields, or with other sizes: how older versions wrote the file.
std::vector<FieldDef> olderStructure(const QStringList &without, const QString &resized = QString(), int size = 0)
{
    std::vector<FieldDef> fields;
    // Each definition is copied by value, so changing its size never touches ItemFieldDefs. For
    // example, olderStructure({"EventType"}) returns every current field except that one.
    for (FieldDef f : ItemFieldDefs()) {
        if (without.contains(f.name))
            continue;
        if (f.name == resized)
            f.size = size;
        fields.push_back(f);
    }
    return fields;
}
}

TEST_F(RepositoryTest, MissingFileGivesAnEmptyTable)
{
    // A record is added first, so the test proves that loading with no file still empties the
    // table, creates no file and shows no message.
    addText(QStringLiteral("left over"));
    LoadRepository(state);
    EXPECT_EQ(state.items.storedCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(repositoryPath()));
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(RepositoryTest, RoundTripKeepsEveryValueNullsIdsAndOrder)
{
    std::vector<ItemRecord> records;
    // IDs 9, 2, 5 are out of order. The first content is 100000 characters outside Latin-1 plus
    // CRLF, and the third has an empty content and a 255-character caption.
    records.push_back(fullRecord(9, QString(100000, QChar(0x263A)) + QStringLiteral("\r\n")));
    records.push_back(ItemRecord{}); // every value null
    records.back().values[fID] = 2;
    records.push_back(fullRecord(5, QString()));
    records.back().values[fCaption] = QString(255, QLatin1Char('c'));
    state.items.replaceAll(records);
    SaveRepository(state);

    const auto fresh = reloaded();
    const ItemTable &t = fresh->items;
    ASSERT_EQ(t.storedCount(), 3);
    for (int i = 0; i < 3; ++i)
        expectSameRecord(t.storedRecord(i), records[size_t(i)]);
    // Exact 64-bit and double comparisons, since the toString check in expectSameRecord would not
    // catch every precision loss.
    EXPECT_EQ(t.storedRecord(0).values[fTimesUsed].toLongLong(), qint64(1) << 40);
    EXPECT_EQ(t.storedRecord(0).values[fLastUsed].toDouble(), 46369.4270833333);
    // No next ID is set here, so the expected 10 is the highest ID, 9, plus one.
    EXPECT_EQ(t.nextId(), 10);
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(RepositoryTest, HooksSaveAfterEveryPostAndDelete)
{
    AttachRepositoryHooks(state);
    addText(QStringLiteral("one"));
    addText(QStringLiteral("two"));
    EXPECT_EQ(ReadRepositoryFile(repositoryPath()).records.size(), 2u);
    // Deletes the first ID in the unfiltered order. The test expects "two" to remain, so that ID
    // is the item "one".
    state.items.deleteItems({state.items.orderedIds({}).front()});
    const StoredPacket packet = ReadRepositoryFile(repositoryPath());
    ASSERT_EQ(packet.records.size(), 1u);
    EXPECT_EQ(packet.records[0].values[fTheContent].toString(), QStringLiteral("two"));
}

TEST_F(RepositoryTest, OlderStructureIsCopiedFieldByFieldWithNewIds)
{
    // An older layout without the last three current fields, so loading must copy it field by
    // field.
    const auto fields = olderStructure({QStringLiteral("ItemSize"), QStringLiteral("WithReminder"), QStringLiteral("EventType")});
    std::vector<std::vector<QVariant>> rows;
    for (int id : {40, 7, 12}) {
        const ItemRecord full = fullRecord(id, QStringLiteral("content %1").arg(id));
        std::vector<QVariant> row = full.values.toVector();
        // Keeps the first 12 values of each full row, one for each field of this older layout.
        row.resize(12);
        rows.push_back(row);
    }
    writePlainPacket(EncodeItemPacket(fields, rows));
    LoadRepository(state);

    const ItemTable &t = state.items;
    ASSERT_EQ(t.storedCount(), 3);
    const int oldIds[] = {40, 7, 12};
    for (int i = 0; i < 3; ++i) {
        const ItemRecord &r = t.storedRecord(i);
        // Old IDs 40, 7, 12 are replaced by 1, 2, 3 in file order.
        EXPECT_EQ(r.values[fID].toInt(), i + 1);
        EXPECT_EQ(r.values[fTheContent].toString(), QStringLiteral("content %1").arg(oldIds[i]));
        EXPECT_EQ(r.values[fTimesUsed].toLongLong(), qint64(1) << 40);
        EXPECT_FALSE(r.values[fItemSize].isValid());
        EXPECT_FALSE(r.values[fWithReminder].isValid());
        // Unlike the other dropped fields, which stay null, EventType comes out as 0.
        EXPECT_EQ(r.values[fEventType], QVariant(0));
    }
    // The converted repository is on disk at once, in the current structure.
    const StoredPacket onDisk = ReadRepositoryFile(repositoryPath());
    EXPECT_TRUE(onDisk.matchesCurrentStructure());
    ASSERT_EQ(onDisk.records.size(), 3u);
    EXPECT_EQ(onDisk.records[2].values[fID].toInt(), 3);
    EXPECT_TRUE(prompts.messages.isEmpty());
}

// Each case differs from the current structure in one way that must force a field-by-field copy
// instead of taking records whole.
TEST_F(RepositoryTest, OtherFieldSizeOrTypeOrForeignFieldMeansACopy)
{
    const struct
    {
        const char *what;
        std::vector<FieldDef> fields;
    } cases[] = {
        {"Caption of another size", olderStructure({}, QStringLiteral("Caption"), 400)},
        {"a field the record lacks",
         [] {
             auto f = olderStructure({QStringLiteral("EventType")});
             f.push_back({QStringLiteral("Colour"), FieldType::Integer, 0});
             return f;
         }()},
        {"TimesUsed of another type",
         [] {
             auto f = olderStructure({});
             f[size_t(fTimesUsed)].type = FieldType::Integer;
             return f;
         }()},
    };
    // LoadRepository replaces the table each round, so the cases share one state without clearing
    // it in between.
    for (const auto &c : cases) {
        // Values stay null except for the named fields set below.
        std::vector<std::vector<QVariant>> rows(2, std::vector<QVariant>(c.fields.size()));
        for (size_t i = 0; i < 2; ++i) {
            for (size_t f = 0; f < c.fields.size(); ++f) {
                const QString &name = c.fields[f].name;
                if (name == QLatin1String("ID"))
                    rows[i][f] = int(100 + i);
                else if (name == QLatin1String("Caption"))
                    rows[i][f] = QString(300, QLatin1Char('a' + char(i)));
                else if (name == QLatin1String("TimesUsed"))
                    rows[i][f] = int(5);
                else if (name == QLatin1String("Colour"))
                    rows[i][f] = 3;
            }
        }
        writePlainPacket(EncodeItemPacket(c.fields, rows));
        LoadRepository(state);
        const ItemTable &t = state.items;
        ASSERT_EQ(t.storedCount(), 2) << c.what;
        EXPECT_EQ(t.storedRecord(0).values[fID].toInt(), 1) << c.what;
        EXPECT_EQ(t.storedRecord(1).values[fID].toInt(), 2) << c.what;
        // The 300 'b' characters come back as 255.
        EXPECT_EQ(t.storedRecord(1).values[fCaption].toString(), QString(255, QLatin1Char('b'))) << c.what;
        // The value was written into an Integer field in the third case, yet it reads back as a
        // 64-bit 5.
        EXPECT_EQ(t.storedRecord(0).values[fTimesUsed].toLongLong(), 5) << c.what;
        EXPECT_EQ(t.storedRecord(0).values[fEventType].toInt(), 0) << c.what;
        EXPECT_TRUE(ReadRepositoryFile(repositoryPath()).matchesCurrentStructure()) << c.what;
    }
}

// The test expects the record whole, including its ID 33, so fields are matched by name rather
// than position and no renumbering happens.
TEST_F(RepositoryTest, SameFieldsInAnotherOrderAreTakenWhole)
{
    auto fields = olderStructure({});
    // Swaps the field at index 1 with the one at index 14, and the row's values the same way, so
    // names and values still agree.
    std::swap(fields[1], fields[14]);
    ItemRecord full = fullRecord(33, QStringLiteral("x"));
    std::vector<QVariant> row = full.values.toVector();
    std::swap(row[1], row[14]);
    writePlainPacket(EncodeItemPacket(fields, {row}));
    LoadRepository(state);
    ASSERT_EQ(state.items.storedCount(), 1);
    expectSameRecord(state.items.storedRecord(0), full);
}

TEST_F(RepositoryTest, DamagedFileIsKeptAsideAndNeverOverwritten)
{
    std::vector<ItemRecord> two = {fullRecord(1, QStringLiteral("a")), fullRecord(2, QStringLiteral("b"))};
    state.items.replaceAll(two);
    const QByteArray valid = EncodeItemPacket(state.items);
    QByteArray hugeCount = valid;
    // The record count is in the trailer after the records, before the checksum; claim four billion
    // records, under a checksum that matches.
    const qsizetype countAt = valid.size() - 8;
    hugeCount[countAt] = hugeCount[countAt + 1] = hugeCount[countAt + 2] = hugeCount[countAt + 3] = char(0xFF);
    // Recomputes the checksum over all bytes but the last 4 and stores it little-endian, so only
    // the count is wrong.
    qToLittleEndian(ItemPacketChecksum(0, hugeCount.constData(), hugeCount.size() - 4), hugeCount.data() + hugeCount.size() - 4);
    QByteArray badVersion = valid;
    badVersion[8] = 9;
    const struct
    {
        const char *what;
        QByteArray scrambled;
    } cases[] = {
        {"empty file", QByteArray()},
        {"foreign bytes", QByteArray("PK\x03\x04 not ours at all")},
        {"plain packet without scrambling", valid},
        {"truncated", Scrambled(valid.left(valid.size() - 3))},
        {"bytes after the last record", Scrambled(valid + QByteArray("xyz"))},
        {"impossible record count", Scrambled(hugeCount)},
        {"unknown format version", Scrambled(badVersion)},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        prompts.messages.clear();
        // Each case is one second later. With arg(n, 2, 10, '0'), n = 3 puts "03" at the end of
        // the time part of the aside name.
        state.now = [n] { return QDateTime(QDate(2026, 12, 13), QTime(10, 15, n)); };
        // Nothing to fall back on: no earlier generation, no journal.
        for (const QString &side : {QStringLiteral("journal"), QStringLiteral("previous.stm"), QStringLiteral("previous.journal")})
            QFile::remove(state.folders.settings + QStringLiteral("ClipboardContainer.") + side);
        WriteFileAtomically(repositoryPath(), c.scrambled);
        // Filling the table first shows that a failed load empties it rather than keeping the old
        // records.
        state.items.replaceAll(two);
        EXPECT_NO_THROW(LoadRepository(state));
        EXPECT_EQ(state.items.storedCount(), 0);

        const QString aside = state.folders.settings + QStringLiteral("ClipboardContainer.corrupt-20261213-1015%1.stm").arg(n, 2, 10, QLatin1Char('0'));
        ASSERT_TRUE(QFileInfo::exists(aside));
        EXPECT_EQ(ReadWholeFile(aside), c.scrambled);
        // The damaged file is moved aside, not copied, so the next save cannot overwrite it.
        EXPECT_FALSE(QFileInfo::exists(repositoryPath()));
        ASSERT_EQ(prompts.messages.size(), 1);
        // The single message must name the aside file so the user can find it.
        EXPECT_TRUE(prompts.messages[0].contains(aside)) << prompts.messages[0].toStdString();

        // Saving now writes a new file; the damaged one stays as it was.
        addText(QStringLiteral("new"));
        SaveRepository(state);
        EXPECT_EQ(ReadWholeFile(aside), c.scrambled);
        EXPECT_EQ(ReadRepositoryFile(repositoryPath()).records.size(), 1u);
        ++n;
    }
}

TEST_F(RepositoryTest, DamagedFilesOfTheSameSecondGetTheirOwnNames)
{
    // Both loads use the same fixed second. The second aside gets a "-2" suffix instead of
    // replacing the first.
    for (int i = 0; i < 2; ++i) {
        WriteFileAtomically(repositoryPath(), QByteArray("junk") + QByteArray::number(i));
        LoadRepository(state);
    }
    EXPECT_TRUE(QFileInfo::exists(state.folders.settings + QStringLiteral("ClipboardContainer.corrupt-20261213-101500.stm")));
    EXPECT_TRUE(QFileInfo::exists(state.folders.settings + QStringLiteral("ClipboardContainer.corrupt-20261213-101500-2.stm")));
}

TEST_F(RepositoryTest, LongCopyLetsEventsRun)
{
    const auto fields = olderStructure({QStringLiteral("EventType")});
    // A thousand one-element rows in a layout without EventType force the slow copy path.
    writePlainPacket(EncodeItemPacket(fields, std::vector<std::vector<QVariant>>(1000, std::vector<QVariant>{1})));
    int ran = 0;
    // The queued call can only run if the load processes events. Expecting ran == 1 also checks it
    // ran exactly once.
    QMetaObject::invokeMethod(qApp, [&] { ++ran; }, Qt::QueuedConnection);
    LoadRepository(state);
    EXPECT_EQ(state.items.storedCount(), 1000);
    EXPECT_EQ(ran, 1) << "an event posted before the load ran during it";
}

// The old writer's files have an earlier record structure and keep texts as comma text: those become
// lines as the file is taken over, and the converted file is written at once. Paths of file, folder and
// picture items hold blanks and commas too, and a text with a line break is in line form already.
TEST_F(RepositoryTest, CommaTextOfTheOldWritersTextItemsBecomesLinesWhenItsFileIsTakenOver)
{
    // Kinds 0, 4, 5 and 6 are split as comma text, where blanks also separate unquoted entries,
    // and each line ends in CRLF. For example, "first,second third" gives three lines. The other
    // kinds, and texts that already hold a line break, are kept as they are.
    const struct
    {
        int kind;
        QString content;
        QString expected;
    } cases[] = {
        {0, QStringLiteral("first,second third"), QStringLiteral("first\r\nsecond\r\nthird\r\n")},
        {0, QStringLiteral("\"with blank\",\"say \"\"hi\"\"\""), QStringLiteral("with blank\r\nsay \"hi\"\r\n")},
        {4, QStringLiteral("\"a b\",c"), QStringLiteral("a b\r\nc\r\n")},
        {5, QStringLiteral("x,y"), QStringLiteral("x\r\ny\r\n")},
        {6, QStringLiteral("p,q"), QStringLiteral("p\r\nq\r\n")},
        {1, QStringLiteral("/home/u/My Docs/a.txt"), QStringLiteral("/home/u/My Docs/a.txt")},
        {2, QStringLiteral("/home/u/My Docs"), QStringLiteral("/home/u/My Docs")},
        {3, QStringLiteral("image1.jpg"), QStringLiteral("image1.jpg")},
        {7, QStringLiteral("/tmp/a,b c.txt"), QStringLiteral("/tmp/a,b c.txt")},
        {12, QStringLiteral("image2.jpg"), QStringLiteral("image2.jpg")},
        {0, QStringLiteral("done\r\n"), QStringLiteral("done\r\n")},
        {0, QStringLiteral("two lines,\r\nno end"), QStringLiteral("two lines,\r\nno end")},
        {0, QStringLiteral("lf only\nsecond"), QStringLiteral("lf only\nsecond")},
    };
    const auto fields = olderStructure({QStringLiteral("ItemSize"), QStringLiteral("WithReminder"), QStringLiteral("EventType")});
    std::vector<std::vector<QVariant>> rows;
    for (const auto &c : cases) {
        std::vector<QVariant> row(fields.size());
        // IDs 1, 2, 3 and so on follow the case order, so record i matches cases[i].
        row[fID] = int(rows.size() + 1);
        row[fTheContent] = c.content;
        row[fContentType] = c.kind;
        rows.push_back(row);
    }
    writePlainPacket(EncodeItemPacket(fields, rows));
    LoadRepository(state);

    const StoredPacket onDisk = ReadRepositoryFile(repositoryPath());
    ASSERT_TRUE(onDisk.matchesCurrentStructure());
    ASSERT_EQ(state.items.storedCount(), int(std::size(cases)));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        EXPECT_EQ(state.items.storedRecord(i).values[fTheContent].toString(), cases[i].expected) << "kind " << cases[i].kind;
        EXPECT_EQ(onDisk.records[size_t(i)].values[fTheContent].toString(), cases[i].expected) << "kind " << cases[i].kind;
    }
}

// A file this program wrote never holds comma text, whatever "FixedContent" says: a settings file that
// was lost or reset must not split the texts at their blanks and commas.
TEST_F(RepositoryTest, TextsOfAFileThisProgramWroteAreNeverConvertedEvenWithoutTheSettingsFlag)
{
    // A fresh store has FixedContent off, and the hooks save each added text in the current
    // layout.
    state.settings = std::make_unique<SettingsStore>();
    AttachRepositoryHooks(state);
    addText(QStringLiteral("ssh user@host -p 2222"));
    addText(QStringLiteral("a,b"));
    // Files of every format version this program wrote carry the current structure.
    const ItemRecord one = state.items.storedRecord(0);
    const ItemRecord two = state.items.storedRecord(1);
    // Each round writes the same two records with a stored next ID of 3 under format versions 1,
    // 2, 3 and the current one.
    for (const quint32 version : {1u, 2u, 3u, kItemPacketVersion}) {
        SCOPED_TRACE(version);
        // Wipes the folder so neither the settings file nor side files from the last round affect
        // this one.
        QDir(state.folders.settings).removeRecursively();
        QDir().mkpath(state.folders.settings);
        writePlainPacket(EncodeItemPacket(ItemFieldDefs(), {one.values.toVector(), two.values.toVector()}, version, 3));
        state.settings = std::make_unique<SettingsStore>(); // "FixedContent" is off
        LoadRepository(state);
        // FixContentOnce must leave the texts as they are, yet still set the flag checked below.
        FixContentOnce(state);
        ASSERT_EQ(state.items.storedCount(), 2);
        EXPECT_EQ(state.items.storedRecord(0).values[fTheContent].toString(), QStringLiteral("ssh user@host -p 2222"));
        EXPECT_EQ(state.items.storedRecord(1).values[fTheContent].toString(), QStringLiteral("a,b"));
        EXPECT_EQ(ReadRepositoryFile(repositoryPath()).records[0].values[fTheContent].toString(),
                  QStringLiteral("ssh user@host -p 2222"));
        // The flag is still recorded, in the store and on disk.
        EXPECT_TRUE(Read(state.store(), Keys::FixedContent));
        SettingsStore onDisk;
        LoadSettings(onDisk, state.folders.settings);
        EXPECT_TRUE(Read(onDisk, Keys::FixedContent));
    }
}

TEST_F(RepositoryTest, IdsAreNeverGivenAgainAfterARestart)
{
    // IDs are the calendar's event ids and the hot-key menu's keys: an ID once given stays taken, also
    // when its item and every item after it were deleted before the program ended.
    AttachRepositoryHooks(state);
    for (const char *text : {"one", "two", "three"})
        addText(QString::fromLatin1(text));
    ItemTable &t = state.items;
    // Deletes the highest ID, 3. The reload still gives 4 because the file keeps the next ID, not
    // just the highest ID in use.
    t.deleteItems({3});
    auto fresh = reloaded();
    EXPECT_EQ(fresh->items.nextId(), 4);

    // Deleting every item does not give the numbers back either.
    AttachRepositoryHooks(*fresh);
    ItemTable &again = fresh->items;
    ItemRecord newItem;
    newItem.values[fTheContent] = QStringLiteral("four");
    // The first append after the restart gets 4. After every item is deleted, the next reload
    // expects 5.
    EXPECT_EQ(again.appendItem(std::move(newItem)), 4);
    while (again.storedCount() > 0)
        again.deleteItems({again.storedRecord(0).values[fID].toInt()});
    auto third = reloaded();
    EXPECT_EQ(third->items.storedCount(), 0);
    EXPECT_EQ(third->items.nextId(), 5);
}

TEST_F(RepositoryTest, NextIdOfOlderFilesIsOneAboveTheHighest)
{
    std::vector<std::vector<QVariant>> rows;
    for (int id : {5, 9, 2}) {
        const ItemRecord r = fullRecord(id, QStringLiteral("c%1").arg(id));
        rows.push_back(r.values.toVector());
    }
    // Files of versions 1 and 2 hold no next ID, so it is derived as the highest ID, 9, plus one.
    for (quint32 version : {1u, 2u}) {
        SCOPED_TRACE(version);
        writePlainPacket(EncodeItemPacket(ItemFieldDefs(), rows, version));
        LoadRepository(state);
        ASSERT_EQ(state.items.storedCount(), 3);
        EXPECT_EQ(state.items.nextId(), 10);
        // The first save writes the current format with the next ID in it.
        SaveRepository(state);
        EXPECT_EQ(ReadRepositoryFile(repositoryPath()).nextId, 10);
    }
    // A stored next ID at or below an ID in use (a hand-made file) never makes IDs collide.
    writePlainPacket(EncodeItemPacket(ItemFieldDefs(), rows, kItemPacketVersion, 3));
    LoadRepository(state);
    EXPECT_EQ(state.items.nextId(), 10);
    writePlainPacket(EncodeItemPacket(ItemFieldDefs(), rows, kItemPacketVersion, 70));
    LoadRepository(state);
    EXPECT_EQ(state.items.nextId(), 70);
}

TEST_F(RepositoryTest, SaveGroupListWritesCommaTextToTheSettingsFile)
{
    // Entries are joined with commas, and one holding a blank is quoted: My home becomes "My
    // home".
    SaveGroupList(state, {QStringLiteral("Work"), QStringLiteral("My home")});
    SettingsStore onDisk;
    LoadSettings(onDisk, state.folders.settings);
    EXPECT_EQ(Read(onDisk, Keys::Groups), QStringLiteral("Work,\"My home\""));

    state.settings.reset();
    // With no settings store, the call must only do nothing, not throw.
    EXPECT_NO_THROW(SaveGroupList(state, {QStringLiteral("ignored")}));
}

TEST_F(RepositoryTest, SaveErrorReachesTheCallerAndKeepsTableAndFile)
{
    AttachRepositoryHooks(state);
    addText(QStringLiteral("kept"));
    const QByteArray before = ReadWholeFile(repositoryPath());
    {
        // Capping file size at 4096 bytes makes the hook's save of a 10000-character text fail
        // inside addText.
        FileSizeLimit limit(4096);
        EXPECT_THROW(addText(QString(10000, QLatin1Char('x'))), IoError);
    }
    // The failed save leaves the new item in the table and the old file byte for byte, and the
    // IoError reaches the caller.
    EXPECT_EQ(state.items.storedCount(), 2);
    EXPECT_EQ(ReadWholeFile(repositoryPath()), before);
    SaveRepository(state); // the next successful save writes what the table holds
    EXPECT_EQ(ReadRepositoryFile(repositoryPath()).records.size(), 2u);
}

TEST_F(RepositoryTest, TextsBelow256TakeOneBytePerCharacter)
{
    // 1000 characters of U+00FF plus CRLF all fit in one byte each, so the file stays under 2000
    // bytes.
    const QString narrow = QString(1000, QChar(0xFF)) + QStringLiteral("\r\n");
    // A single U+0100 makes all 1000 characters take two bytes each, 2000 bytes plus overhead, so
    // the file is over 2000.
    const QString wide = QString(999, QLatin1Char('a')) + QChar(0x100);
    for (const QString &content : {narrow, wide}) {
        // Clearing keeps each round's file to one item, so its size reflects only that content.
        state.items.clear();
        addText(content);
        SaveRepository(state);
        const qint64 size = QFileInfo(repositoryPath()).size();
        EXPECT_EQ(size > 2000, content == wide) << size;
        EXPECT_EQ(ReadRepositoryFile(repositoryPath()).records[0].values[fTheContent].toString(), content);
    }
}
