// Long contents stay in the repository file after a load and are read when used: these tests hold that
// every way of reading a content gives what was stored, across compactions, restarts and journal changes.
#include "core/files/Scrambler.h"
#include "core/repository/Repository.h"
#include "core/repository/RepositoryJournal.h"
#include "core/repository/RepositoryLoader.h"
#include "core/repository/RepositoryPacket.h"
#include "core/repository/StoredContent.h"
#include "core/SharedState.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include "support/RepeatedText.h"

#include "support/TestState.h"

#include <memory>
#include <random>

namespace {
// Latin-1 and wider texts on both sides of the length from which a content stays on disk.
std::vector<QString> contents()
{
    // Two short texts, then, for each of six lengths, one text of Latin-1 lines and one of
    // Cyrillic lines, so 14 texts in all. For wide text, half the threshold length reaches the
    // on-disk byte count that the first test checks: kContentKeptOnDiskFrom / 2 wide characters
    // are kContentKeptOnDiskFrom bytes, while one character fewer falls two bytes short.
    std::vector<QString> texts = {QStringLiteral("short"), QStringLiteral("日本語 short")};
    for (qsizetype length : {kContentKeptOnDiskFrom / 2 - 1, kContentKeptOnDiskFrom / 2, kContentKeptOnDiskFrom - 1,
                             kContentKeptOnDiskFrom, qsizetype(70000), qsizetype(1) << 20}) {
        texts.push_back(RepeatedText(QStringLiteral("line é\r\n"), length));
        texts.push_back(RepeatedText(QStringLiteral("строка\r\n"), length));
    }
    // The order is fixed because expectContents pairs expected[i] with stored row i, and the
    // fixture appends the texts in this same order.
    return texts;
}

class ContentsOnDisk : public ::testing::Test
{
protected:
    // Each test starts from a repository holding these 14 items. A test then either restarts over
    // the same folders or works on t directly.
    ContentsOnDisk()
    {
        LoadRepository(t.state);
        AttachRepositoryHooks(t.state);
        for (const QString &content : contents()) {
            ItemRecord record;
            // The caption is the first 20 characters of the content.
            record.values[fCaption] = content.left(20);
            record.values[fTheContent] = content;
            // Times used starts at 0, so after two touches the second test can expect exactly 2.
            record.values[fTimesUsed] = qint64(0);
            t.table().appendItem(std::move(record));
        }
        CompactRepository(t.state); // the contents are in the repository file, not only the journal
    }
    QString repositoryPath() const { return RepositoryFilePath(t.folders().settings); }
    // The fresh state shares t's folders and loads the repository file anew. Its values therefore
    // come from disk and not from the records appended in memory. t stays alive beside it.
    std::unique_ptr<TestState> restarted()
    {
        auto fresh = std::make_unique<TestState>();
        fresh->state.folders = t.state.folders;
        LoadRepository(fresh->state);
        AttachRepositoryHooks(fresh->state);
        return fresh;
    }
    // Every content of table reads back as stored, by every reader.
    static void expectContents(const ItemTable &table)
    {
        // Contents are rebuilt here rather than kept, so the table under test is the only copy of
        // the stored texts.
        const std::vector<QString> expected = contents();
        ASSERT_EQ(table.storedCount(), int(expected.size()));
        for (int row = 0; row < table.storedCount(); ++row) {
            const ItemValues &values = table.storedRecord(row).values;
            const QString &text = expected[size_t(row)];
            // The trace names a failing row by its first 12 characters and its length, instead of
            // printing up to a megabyte of text.
            SCOPED_TRACE((text.left(12) + QStringLiteral(" x %1").arg(text.size())).toStdString());
            EXPECT_EQ(values[fTheContent].toString(), text);
            EXPECT_EQ(values.contentSize(), text.size());
            EXPECT_EQ(values.contentLeft(100), text.left(100));
            EXPECT_TRUE(values.contentEquals(text));
            // Changing one character at the start, the middle or the end must break equality, so a
            // comparison that stopped early or looked only at the length fails here. No content is
            // empty, so size() - 1 is a valid index.
            for (const qsizetype at : {qsizetype(0), text.size() / 2, text.size() - 1})
                EXPECT_FALSE(values.contentEquals(QString(text).replace(at, 1, QLatin1Char('#')))) << at;
            // A longer text with the whole content as its prefix must not compare equal.
            EXPECT_FALSE(values.contentEquals(text + QLatin1Char('#')));
            EXPECT_EQ(values.contentHash(), ContentHash(text));
            // Lookup by text must find this very row's ID.
            EXPECT_EQ(table.findContent(text), values[fID].toInt());
        }
    }

    TestState t;
};
}

TEST_F(ContentsOnDisk, LongContentsStayInTheFileAndReadBackByEveryReader)
{
    // The check reads the restarted table, so on-disk contents are the ones loaded from the file.
    auto fresh = restarted();
    const ItemTable &table = fresh->table();
    int onDisk = 0;
    for (int row = 0; row < table.storedCount(); ++row) {
        const ItemValues &values = table.storedRecord(row).values;
        // A wide content takes two bytes per character, a narrow one takes one.
        const qsizetype bytes = values.contentSize() * (values.contentIsWide() ? 2 : 1);
        // A content is on disk exactly when its byte count reaches kContentKeptOnDiskFrom,
        // whatever its length in characters.
        EXPECT_EQ(values.contentOnDisk(), bytes >= kContentKeptOnDiskFrom) << values.contentSize();
        onDisk += values.contentOnDisk();
    }
    // At least five of the 14 rows must really be read from the file, so the readers are tested on
    // disk and not only in memory.
    EXPECT_GT(onDisk, 4);
    expectContents(table);
}

TEST_F(ContentsOnDisk, ContentsReadTheSameAfterTheirFileWasReplacedAndAfterTheNextStart)
{
    auto fresh = restarted();
    // Two compactions: the file the contents were loaded from becomes the previous generation, then goes.
    fresh->table().touchItem(fresh->table().storedRecord(0).values[fID].toInt(), 45000.0);
    CompactRepository(fresh->state);
    fresh->table().touchItem(fresh->table().storedRecord(0).values[fID].toInt(), 45001.0);
    CompactRepository(fresh->state);
    // After the second compaction, the on-disk contents must still read back from this state
    // without a restart.
    expectContents(fresh->table());
    // What the compactions wrote came from the old file, byte for byte.
    auto again = restarted();
    expectContents(again->table());
    // Both touches were kept, and they count from 0 to 2.
    EXPECT_EQ(again->table().storedRecord(0).values[fTimesUsed].toLongLong(), 2);
}

TEST_F(ContentsOnDisk, ATouchWritesOnlyWhatChangedAndEditsStillWriteTheContent)
{
    auto fresh = restarted();
    ItemTable &table = fresh->table();
    // The last row is the 1<<20-character Cyrillic text, the largest content.
    const int big = table.storedRecord(table.storedCount() - 1).values[fID].toInt(); // 1 M characters
    const QString journal = RepositoryFiles::of(repositoryPath()).journal;
    // The journal size is taken before the changes, so the difference is what they wrote.
    const qint64 before = QFileInfo(journal).size();
    ASSERT_TRUE(table.touchItem(big, 45100.5));
    ASSERT_TRUE(table.updateItem(big, {{fGroup, QStringLiteral("kept")}, {fFavorite, true}}));
    // A touch and a field update of the megabyte item add under 200 bytes together. The content
    // itself is therefore not written again.
    EXPECT_LT(QFileInfo(journal).size() - before, 200);

    const int small = table.storedRecord(0).values[fID].toInt();
    // Editing a content must still write it, even though touches leave it out.
    ASSERT_TRUE(table.updateItem(small, {{fTheContent, QStringLiteral("edited")}}));

    auto again = restarted();
    const ItemRecord *touched = again->table().record(big);
    ASSERT_NE(touched, nullptr);
    EXPECT_EQ(touched->values[fLastUsed].toDouble(), 45100.5);
    EXPECT_EQ(touched->values[fTimesUsed].toLongLong(), 1);
    EXPECT_EQ(touched->values[fGroup].toString(), QStringLiteral("kept"));
    EXPECT_TRUE(touched->values[fFavorite].toBool());
    // The untouched content of the big item survived the partial writes.
    EXPECT_EQ(touched->values[fTheContent].toString(), contents().back());
    EXPECT_EQ(again->table().record(small)->values[fTheContent].toString(), QStringLiteral("edited"));
}

TEST(ContentFieldsRecord, ARecordOfSomeFieldsRoundTripsAndRefusesTheIdOrUnknownFields)
{
    // The record carries an ID and three fields. Only the fields named in the set below are to be
    // encoded.
    auto record = std::make_shared<ItemRecord>();
    record->values[fID] = 9;
    record->values[fLastUsed] = 45200.25;
    record->values[fTimesUsed] = qint64(7);
    record->values[fGroup] = QVariant(); // a null value is a value too
    ItemChangeBatch batch;
    batch.nextId = 10;
    const ItemFieldSet fields = FieldBit(fLastUsed) | FieldBit(fTimesUsed) | FieldBit(fGroup);
    batch.changes.push_back({ItemChange::Fields, 9, record, fields});
    const QByteArray bytes = EncodeChangeBatch(batch);
    // Under 40 bytes shows that only the three named fields went into the encoding.
    EXPECT_LT(bytes.size(), 40);
    const ItemChangeBatch read = DecodeChangeBatch(bytes.constData(), bytes.size());
    ASSERT_EQ(read.changes.size(), 1u);
    EXPECT_EQ(read.changes[0].kind, ItemChange::Fields);
    EXPECT_EQ(read.changes[0].fields, fields);
    EXPECT_EQ(read.changes[0].record->values[fLastUsed].toDouble(), 45200.25);
    EXPECT_EQ(read.changes[0].record->values[fTimesUsed].toLongLong(), 7);
    EXPECT_TRUE(read.changes[0].record->values.isNull(fGroup));

    // An empty set, a set holding only the ID, and a bit just past the last field are each
    // refused.
    for (const ItemFieldSet bad : {ItemFieldSet(0), FieldBit(fID), ItemFieldSet(1) << ItemFieldCount}) {
        QByteArray damaged = bytes;
        // Each bad set is written as a little-endian 32-bit value at byte 13 of an otherwise valid
        // encoding. Decoding must then throw.
        qToLittleEndian(quint32(bad), damaged.data() + 13);
        EXPECT_THROW(DecodeChangeBatch(damaged.constData(), damaged.size()), PacketFormatError) << bad;
    }
}

TEST(ScramblerStates, TheStatesAtMarksAreThoseTheScramblerPassesThrough)
{
    // A fixed seed makes the bytes and marks the same on every run.
    std::mt19937 random(5);
    for (const qsizetype size : {qsizetype(0), qsizetype(1), qsizetype(100), qsizetype(40000), qsizetype(1) << 20}) {
        QByteArray plain(size, Qt::Uninitialized);
        for (char &c : plain)
            c = char(random() % 7 == 0 ? random() : 'a'); // long runs as well as noise
        std::vector<qsizetype> marks;
        // Marks start at 0 and step 1 to 5000 bytes. The size is pushed again afterwards, so the
        // last mark may repeat it.
        for (qsizetype at = 0; at <= size; at += 1 + qsizetype(random() % 5000))
            marks.push_back(at);
        marks.push_back(size);
        std::vector<uint16_t> expected(marks.size()), found(marks.size());
        QByteArray scrambled = plain;
        const ScramblerKey key = DataFileKey();
        // Scrambling records the state at each mark into expected.
        ScrambleRangeInPlace(reinterpret_cast<uint8_t *>(scrambled.data()), size, key.start, key, marks.data(), marks.size(),
                             expected.data());
        const QByteArray copy = plain;
        // The same states must come from the plain bytes alone. The check after this one shows the
        // input is left unchanged.
        ScramblerStatesAt(reinterpret_cast<const uint8_t *>(plain.constData()), size, key.start, key, marks.data(), marks.size(),
                          found.data());
        EXPECT_EQ(found, expected) << size;
        EXPECT_EQ(plain, copy);
        // Unscrambling from a mark's state gives the plain bytes from there on.
        for (size_t i = 0; i < marks.size(); i += 7) {
            ScramblerKey from = key;
            // Starting the key at a mark's recorded state must unscramble the tail from that point
            // on.
            from.start = expected[i];
            const QByteArray tail = scrambled.mid(marks[i]);
            EXPECT_EQ(Unscrambled(tail, from), plain.mid(marks[i])) << size << " at " << marks[i];
        }
    }
}

TEST(JournalPieces, ARecordWrittenInPiecesIsTheRecordEncodedWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("test.journal"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file holds only a header with sequence 3 before the writer opens it at the header's
        // end.
        file.write(EncodeJournalHeader(3));
    }
    JournalWriter writer;
    writer.open(path, kJournalHeaderSize);
    QByteArray expected = EncodeJournalHeader(3);
    quint64 seq = 4;
    // Contents written in place (a megabyte and more) beside small ones, narrow and wide, and a null one.
    for (const QString &content : {RepeatedText(QStringLiteral("abc\r\n"), (qsizetype(1) << 20) + 3),
                                   RepeatedText(QStringLiteral("日本\r\n"), qsizetype(1) << 20), QStringLiteral("small"), QString()}) {
        ItemChangeBatch batch;
        batch.nextId = 40;
        for (int id : {30, 31}) {
            auto record = std::make_shared<ItemRecord>();
            record->values[fID] = id;
            record->values[fCaption] = QStringLiteral("caption %1").arg(id);
            // A null content stays a null value. Any other content gets the ID appended, so the
            // two records differ.
            record->values[fTheContent] = content.isNull() ? QVariant() : QVariant(content + QString::number(id));
            record->values[fLastUsed] = 45000.5;
            batch.changes.push_back({id == 30 ? ItemChange::Insert : ItemChange::Update, id, record});
        }
        // A delete carries only an ID and no record.
        batch.changes.push_back({ItemChange::Delete, 12, nullptr});
        writer.appendRecord(seq, batch);
        // Sequence numbers run from 4 to 7, one for each appended batch.
        expected += EncodeJournalRecord(seq++, batch);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll() == expected);
    // The writer's own count matches the file's length.
    EXPECT_EQ(writer.size(), expected.size());
}
