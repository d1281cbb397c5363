// Contents of many megabytes are written, hashed and previewed from the bytes an item keeps, never through
// whole copies: these tests hold the shortcuts to what the general paths give.
#include "core/repository/ItemTable.h"
#include "core/repository/RepositoryJournal.h"
#include "core/repository/RepositoryPacket.h"

#include <gtest/gtest.h>

#include "support/RepeatedText.h"

#include <memory>

namespace {
// Latin-1 and wider texts, short, on either side of the hash's piece size (64 KB), and long.
std::vector<QString> contents()
{
    std::vector<QString> texts = {QString(), QStringLiteral("a"), QStringLiteral("café crème"),
                                  QStringLiteral("日本語 and Latin")};
    // Lengths sit on either side of 65536, so pieces end just before, at and after a boundary, and
    // 300000 spans several pieces.
    for (qsizetype length : {qsizetype(65535), qsizetype(65536), qsizetype(65537), qsizetype(300000)}) {
        texts.push_back(RepeatedText(QStringLiteral("line é\n"), length));
        texts.push_back(RepeatedText(QStringLiteral("строка\n"), length));
    }
    return texts;
}

// Wraps a content in an ItemValues that has only fTheContent set.
ItemValues valuesOf(const QString &content)
{
    ItemValues values;
    values.set(fTheContent, content);
    return values;
}
}

TEST(LargeContents, ATableIsWrittenByteForByteAsTheGeneralWriterWritesItsValues)
{
    ItemTable table;
    std::vector<std::vector<QVariant>> rows;
    for (const QString &content : contents()) {
        ItemRecord item;
        item.values[fCaption] = content.left(20);
        item.values[fTheContent] = content;
        item.values[fGroup] = QStringLiteral("Gruppe ü");
        item.values[fTimesUsed] = qint64(3);
        table.appendItem(std::move(item));
    }
    // Rows taken back out of the table as plain vectors feed the general writer below.
    for (int row = 0; row < table.storedCount(); ++row)
        rows.push_back(table.storedRecord(row).values.toVector());
    const QByteArray written = EncodeItemPacket(table, 7);
    // The table overload must give the very same bytes as the general writer fed the same rows,
    // version, next id and 7.
    EXPECT_EQ(written, EncodeItemPacket(ItemFieldDefs(), rows, kItemPacketVersion, quint32(table.nextId()), 7));

    // Decoding the packet proves every content survives in order, the empty one included.
    const StoredPacket read = DecodeItemPacket(written);
    ASSERT_EQ(read.records.size(), contents().size());
    for (size_t i = 0; i < read.records.size(); ++i)
        EXPECT_TRUE(read.records[i].values.contentEquals(contents()[i])) << "item " << i;
}

TEST(LargeContents, AJournalRecordOfABatchIsTheRecordOfItsEncodedBatch)
{
    ItemChangeBatch batch;
    batch.nextId = 12;
    for (const QString &content : contents()) {
        auto record = std::make_shared<ItemRecord>();
        record->values.set(fTheContent, content);
        record->values.set(fID, 5);
        batch.changes.push_back({ItemChange::Insert, 5, record});
    }
    batch.changes.push_back({ItemChange::Delete, 4, nullptr});
    // A batch encoded directly must match the same batch run through EncodeChangeBatch first,
    // including a delete that carries no record.
    EXPECT_EQ(EncodeJournalRecord(99, batch), EncodeJournalRecord(99, EncodeChangeBatch(batch)));
}

TEST(LargeContents, AnItemsContentHashesAsTheSameTextAndIsFoundByIt)
{
    ItemTable table;
    for (const QString &content : contents()) {
        const ItemValues values = valuesOf(content);
        // The hash an item keeps must equal hashing the plain text, at every length.
        EXPECT_EQ(values.contentHash(), ContentHash(content)) << content.size() << " characters";
        // The empty content is not put in the table, so findContent is checked only for non-empty
        // texts.
        if (content.isEmpty())
            continue;
        ItemRecord item;
        item.values[fCaption] = QStringLiteral("c");
        item.values[fTheContent] = content;
        table.appendItem(std::move(item));
    }
    for (const QString &content : contents()) {
        if (content.isEmpty())
            continue;
        EXPECT_GE(table.findContent(content), 0) << content.size() << " characters";
        // Only the last character differs, in the last piece hashed.
        QString other = content;
        other.back() = QLatin1Char('#');
        // A negative index means not found.
        EXPECT_LT(table.findContent(other), 0) << content.size() << " characters";
    }
}

TEST(LargeContents, TheStartOfAContentIsCopiedAlone)
{
    for (const QString &content : contents()) {
        const ItemValues values = valuesOf(content);
        EXPECT_EQ(values.contentSize(), content.size());
        // Counts run from zero past the piece size up to 2^30, far beyond any content, where the
        // whole text must come back.
        for (qsizetype count : {qsizetype(0), qsizetype(5), qsizetype(65536), qsizetype(1) << 30})
            EXPECT_EQ(values.contentLeft(count), content.left(count)) << content.size() << " characters, " << count;
    }
    // An ItemValues with no content gives a null string, not an empty one.
    EXPECT_TRUE(ItemValues().contentLeft(10).isNull());
}
