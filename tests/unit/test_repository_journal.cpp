#include "core/files/AtomicFile.h"
#include "core/Errors.h"
#include "core/repository/Repository.h"
#include "core/repository/RepositoryJournal.h"
#include "core/repository/RepositoryLoader.h"
#include "core/repository/RepositoryPacket.h"
#include "core/SharedState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "support/FileSizeLimit.h"
#include "support/TestState.h"

#include <algorithm>
#include <functional>
#include <memory>

namespace {
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// The table's content and next ID, as the repository file would hold them.
QByteArray contentOf(const ItemTable &table)
{
    return EncodeItemPacket(table);
}

class JournalTest : public ::testing::Test
{
protected:
    JournalTest()
    {
        LoadRepository(t.state);
        AttachRepositoryHooks(t.state);
    }
    ItemTable &table() { return t.table(); }
    RepositoryFiles files() const { return RepositoryFiles::of(RepositoryFilePath(t.folders().settings)); }

    void addText(const QString &content)
    {
        ItemRecord item;
        item.values[fCaption] = content.left(20);
        item.values[fTheContent] = content;
        item.values[fTimesUsed] = qint64(0);
        table().appendItem(std::move(item));
    }
    // A fresh program state over the same folder, loaded as at a start.
    std::unique_ptr<TestState> restarted()
    {
        auto fresh = std::make_unique<TestState>();
        fresh->state.folders = t.state.folders;
        LoadRepository(fresh->state);
        return fresh;
    }

    TestState t;
};

TEST_F(JournalTest, EveryKindOfChangeComesBackAfterARestartWithoutRewritingTheRepositoryFile)
{
    addText(QStringLiteral("first")); // the first save writes the repository file and starts the journal
    const QByteArray repositoryBefore = fileBytes(files().repository);
    ASSERT_FALSE(repositoryBefore.isEmpty());

    struct Case
    {
        const char *what;
        std::function<void()> change;
    };
    const std::vector<Case> cases = {
        {"append", [&] { addText(QStringLiteral("second ünïcødé ✓")); }},
        {"edit of an older item", [&] { table().updateItem(1, {{fGroup, QStringLiteral("work")}}); }},
        {"touch", [&] { table().updateItem(2, {{fTimesUsed, qint64(5)}}); }},
        {"null value", [&] { table().updateItem(2, {{fCopiedFrom, QVariant()}}); }},
        {"delete", [&] { table().deleteItems({1}); }},
        {"delete of the newest item (its ID is never given again)", [&] { addText(QStringLiteral("third")); table().deleteItems({3}); }},
        {"bulk: many changes, one save", [&] {
             ItemTableHooksSuspended suspended(table());
             for (int i = 0; i < 5; ++i)
                 addText(QStringLiteral("bulk %1").arg(i));
             table().updateItem(5, {{fFavorite, true}});
             table().deleteItems({6});
             table().deleteItems({2});
             // inserted and deleted inside the bulk change: nothing of it is written
             ItemRecord gone;
             gone.values[fTheContent] = QStringLiteral("gone");
             table().deleteItems({table().appendItem(std::move(gone))});
             table().afterBulkChange();
         }},
    };
    for (const Case &c : cases) {
        const qint64 journalBefore = QFileInfo(files().journal).size();
        c.change();
        EXPECT_GT(QFileInfo(files().journal).size(), journalBefore) << c.what;
        const auto fresh = restarted();
        EXPECT_EQ(contentOf(fresh->table()), contentOf(table())) << c.what;
        EXPECT_EQ(fresh->table().nextId(), table().nextId()) << c.what;
    }
    EXPECT_EQ(fileBytes(files().repository), repositoryBefore);
}

TEST_F(JournalTest, ABulkChangeIsOneJournalRecord)
{
    addText(QStringLiteral("first"));
    const qint64 before = ReadJournalFile(files().journal).records.size();
    {
        ItemTableHooksSuspended suspended(table());
        for (int i = 0; i < 20; ++i)
            addText(QStringLiteral("bulk %1").arg(i));
    }
    table().afterBulkChange();
    EXPECT_EQ(qint64(ReadJournalFile(files().journal).records.size()), before + 1);
}

// A crash can cut the journal anywhere inside the record being written: whatever the cut, the load gives
// exactly the items of the records before it, and the next change is appended after them.
TEST_F(JournalTest, AJournalCutAtEveryByteOfItsLastRecordLoadsTheRecordsBeforeIt)
{
    for (int i = 0; i < 3; ++i)
        addText(QStringLiteral("item %1").arg(i));
    const QByteArray expected = contentOf(table());
    const qint64 lastStart = QFileInfo(files().journal).size();
    addText(QStringLiteral("the last one, long enough to be cut in many places ") + QString(300, QLatin1Char('x')));
    const QByteArray whole = fileBytes(files().journal);
    ASSERT_GT(whole.size(), lastStart);

    for (qint64 cut = lastStart; cut < whole.size(); ++cut) {
        writeBytes(files().journal, whole.left(cut));
        const LoadedRepository loaded = LoadRepositoryFiles(files().repository);
        ItemTable back;
        back.replaceAll(loaded.packet.records);
        back.raiseNextId(loaded.packet.nextId);
        ASSERT_EQ(contentOf(back), expected) << "cut at " << cut;
        ASSERT_EQ(loaded.journal.goodLength, lastStart) << "cut at " << cut;
        ASSERT_EQ(loaded.tornTail, cut > lastStart) << "cut at " << cut;
    }

    // The program cuts the torn tail off before it appends, so the next record follows a whole one.
    writeBytes(files().journal, whole.left(lastStart + (whole.size() - lastStart) / 2));
    auto fresh = restarted();
    EXPECT_EQ(QFileInfo(files().journal).size(), lastStart);
    AttachRepositoryHooks(fresh->state);
    ItemRecord item;
    item.values[fTheContent] = QStringLiteral("after the crash");
    fresh->table().appendItem(std::move(item));
    const auto third = restarted();
    EXPECT_EQ(third->table().storedCount(), 4);
    EXPECT_GE(third->table().findContent(QStringLiteral("after the crash")), 0);
    EXPECT_EQ(ReadJournalFile(files().journal).damagedStretches, 0);
}

// Each record carries its own checksum and sequence number: whatever is damaged, every record that checks
// out comes back, the user hears how many changes are lost and where a copy of the damaged journal lies,
// and the recovered items are written at once under a new journal.
TEST_F(JournalTest, ADamagedJournalGivesBackEveryRecordThatChecksOut)
{
    const struct
    {
        const char *what;
        std::function<void(QByteArray &bytes, const std::vector<qint64> &starts)> damage;
        std::vector<int> lost; // indexes of the eight journal changes that cannot come back
    } cases[] = {
        {"one flipped bit in a middle record",
         [](QByteArray &b, const std::vector<qint64> &at) { b[(at[3] + at[4]) / 2] ^= 0x10; },
         {3}},
        {"a flipped bit in the header", [](QByteArray &b, const std::vector<qint64> &) { b[13] ^= 0x01; }, {}},
        {"a zeroed header", [](QByteArray &b, const std::vector<qint64> &) { b.replace(0, kJournalHeaderSize, QByteArray(kJournalHeaderSize, '\0')); }, {}},
        {"a zeroed first page",
         [](QByteArray &b, const std::vector<qint64> &) { b.replace(0, 4096, QByteArray(4096, '\0')); },
         {0, 1, 2, 3}},
        {"two damaged records apart",
         [](QByteArray &b, const std::vector<qint64> &at) {
             b[at[1] + 30] ^= 0x40;
             b[at[5] + 9] ^= 0x02; // the sequence number
         },
         {1, 5}},
        {"a whole last record that fails its check",
         [](QByteArray &b, const std::vector<qint64> &at) { b[at[7] + 40] ^= 0x08; },
         {7}},
    };
    addText(QStringLiteral("in the repository file"));
    std::vector<qint64> starts;
    for (int i = 0; i < 8; ++i) {
        starts.push_back(QFileInfo(files().journal).size());
        addText(QStringLiteral("change %1 ").arg(i) + QString(1000, QLatin1Char('a' + char(i))));
    }
    starts.push_back(QFileInfo(files().journal).size());
    ASSERT_GT(starts[4], 4096);
    ASSERT_LT(starts[3], 4096);
    const QByteArray repository = fileBytes(files().repository);
    const QByteArray journal = fileBytes(files().journal);
    QDir settings(t.folders().settings);

    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString &name : settings.entryList({QStringLiteral("ClipboardContainer.*")}, QDir::Files))
            settings.remove(name);
        writeBytes(files().repository, repository);
        QByteArray damaged = journal;
        c.damage(damaged, starts);
        writeBytes(files().journal, damaged);
        QStringList expected = {QStringLiteral("in the repository file")};
        for (int i = 0; i < 8; ++i) {
            if (std::find(c.lost.begin(), c.lost.end(), i) == c.lost.end())
                expected << QStringLiteral("change %1 ").arg(i) + QString(1000, QLatin1Char('a' + char(i)));
        }
        // A tool that cannot keep a copy refuses to go on over lost changes.
        if (c.lost.empty())
            EXPECT_EQ(ReadRepositoryFile(files().repository).records.size(), 9u);
        else
            EXPECT_THROW(ReadRepositoryFile(files().repository), PacketFormatError);

        const auto fresh = restarted();
        QStringList contents;
        for (int row = 0; row < fresh->table().storedCount(); ++row)
            contents << fresh->table().storedRecord(row).values[fTheContent].toString();
        EXPECT_EQ(contents, expected);
        const QStringList copies = settings.entryList({QStringLiteral("ClipboardContainer.damaged-*.journal")});
        ASSERT_EQ(copies.size(), 1);
        EXPECT_EQ(fileBytes(t.folders().settings + copies[0]), damaged);
        if (c.lost.empty()) {
            EXPECT_TRUE(fresh->prompts.messages.isEmpty()) << fresh->prompts.messages.join(QLatin1Char('\n')).toStdString();
        } else {
            ASSERT_EQ(fresh->prompts.messages.size(), 1);
            const QString message = fresh->prompts.messages[0];
            EXPECT_TRUE(message.contains(QStringLiteral("could not be recovered: %1").arg(c.lost.size()))) << message.toStdString();
            EXPECT_TRUE(message.contains(t.folders().settings + copies[0])) << message.toStdString();
        }
        // What came back is written whole at once under a new journal: the next start is clean.
        const auto next = restarted();
        EXPECT_TRUE(next->prompts.messages.isEmpty());
        EXPECT_EQ(next->table().storedCount(), expected.size());
        EXPECT_TRUE(LoadRepositoryFiles(files().repository).damagedJournals.isEmpty());
        EXPECT_EQ(ReadRepositoryFile(files().repository).records.size(), size_t(expected.size()));
    }
}

TEST_F(JournalTest, AChangeThatDoesNotApplyIsSkippedAndTheRestIsLoaded)
{
    addText(QStringLiteral("kept"));
    const LoadedRepository before = LoadRepositoryFiles(files().repository);
    auto record = std::make_shared<ItemRecord>(table().storedRecord(0));
    auto stranger = std::make_shared<ItemRecord>(*record);
    stranger->values[fID] = 77;
    auto added = std::make_shared<ItemRecord>(*record);
    added->values[fID] = 78;
    added->values[fTheContent] = QStringLiteral("added after the bad ones");
    ItemChangeBatch batch;
    batch.nextId = 79;
    batch.changes = {{ItemChange::Delete, 500, nullptr},
                     {ItemChange::Update, 77, stranger},
                     {ItemChange::Insert, 1, record}, // the ID exists already
                     {ItemChange::Insert, 78, added}};
    QFile journal(files().journal);
    ASSERT_TRUE(journal.open(QIODevice::Append));
    journal.write(EncodeJournalRecord(before.lastSeq + 1, EncodeChangeBatch(batch)));
    journal.write(EncodeJournalRecord(before.lastSeq + 2, QByteArray("not a batch at all")));
    journal.close();

    const LoadedRepository loaded = LoadRepositoryFiles(files().repository);
    EXPECT_EQ(loaded.changesSkipped, 4);
    ASSERT_EQ(loaded.packet.records.size(), 2u);
    EXPECT_EQ(loaded.packet.records[1].values[fTheContent].toString(), QStringLiteral("added after the bad ones"));
    EXPECT_EQ(loaded.packet.nextId, 79);
    const auto fresh = restarted();
    EXPECT_EQ(fresh->table().storedCount(), 2);
}

TEST_F(JournalTest, CompactionWritesTheWholeFileKeepsThePreviousGenerationAndStartsTheJournalAnew)
{
    t.state.repositoryStore.setMinimumCompactionSize(2000);
    for (int i = 0; i < 40; ++i)
        addText(QStringLiteral("item %1 ").arg(i) + QString(100, QLatin1Char('c')));
    // Changes made while a compaction runs stay in the journal after it. On a busy machine all of them may
    // land there; one more change then starts the next compaction, so the journal ends short either way.
    t.state.repositoryStore.waitForCompaction();
    addText(QStringLiteral("one more"));
    t.state.repositoryStore.waitForCompaction();
    EXPECT_TRUE(QFileInfo::exists(files().previous));
    EXPECT_TRUE(QFileInfo::exists(files().previousJournal));
    EXPECT_LT(QFileInfo(files().journal).size(), 2000 + 2000);
    const auto fresh = restarted();
    EXPECT_EQ(contentOf(fresh->table()), contentOf(table()));
}

// A clean exit compacts by the rule a save follows: a large repository is not rewritten for a few changes.
TEST_F(JournalTest, ACleanExitRewritesTheRepositoryFileOnlyWhenTheJournalHasGrownPastItsThreshold)
{
    const struct
    {
        qint64 minimumCompactionSize;
        bool rewritten;
    } cases[] = {{qint64(1) << 20, false}, {200, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.minimumCompactionSize);
        TestState run;
        run.state.folders = t.state.folders;
        QDir(t.folders().settings).removeRecursively();
        QDir().mkpath(t.folders().settings);
        LoadRepository(run.state);
        AttachRepositoryHooks(run.state);
        for (int i = 0; i < 4; ++i) {
            ItemRecord item;
            item.values[fTheContent] = QStringLiteral("item %1 ").arg(i) + QString(100, QLatin1Char('c'));
            run.table().appendItem(std::move(item));
        }
        const QByteArray repository = fileBytes(files().repository);
        const qint64 journal = QFileInfo(files().journal).size();
        ASSERT_GT(journal, 400);
        run.state.repositoryStore.setMinimumCompactionSize(c.minimumCompactionSize);
        EXPECT_EQ(CloseRepository(run.state), QString());
        EXPECT_EQ(fileBytes(files().repository) != repository, c.rewritten);
        EXPECT_EQ(QFileInfo(files().journal).size(), c.rewritten ? kJournalHeaderSize : journal);
        const auto afterExit = restarted();
        EXPECT_EQ(contentOf(afterExit->table()), contentOf(run.table()));
    }
}

// A change the disk refused is still in memory at a clean exit: it is saved then if it can be, and the
// user hears of it if it cannot, rather than losing it without a word.
TEST_F(JournalTest, AChangeThatCannotBeSavedAtExitIsReported)
{
    addText(QStringLiteral("stored"));
    const qint64 journal = QFileInfo(files().journal).size();
    {
        FileSizeLimit limit(rlim_t(journal + 100));
        EXPECT_THROW(addText(QString(2000, QLatin1Char('z'))), IoError);
        const QString lost = CloseRepository(t.state);
        EXPECT_TRUE(lost.contains(QStringLiteral("could not be saved and are lost: 1"))) << lost.toStdString();
        EXPECT_TRUE(lost.contains(QStringLiteral("large"))) << "the reason: " << lost.toStdString();
    }
    EXPECT_EQ(restarted()->table().storedCount(), 1);

    // With room on the disk the exit saves what a failed save left pending.
    LoadRepository(t.state);
    {
        FileSizeLimit limit(rlim_t(QFileInfo(files().journal).size() + 100));
        EXPECT_THROW(addText(QString(2000, QLatin1Char('y'))), IoError);
    }
    EXPECT_EQ(CloseRepository(t.state), QString());
    EXPECT_EQ(restarted()->table().storedCount(), 2);
}

TEST_F(JournalTest, ADamagedRepositoryFileFallsBackToThePreviousGenerationAndBothJournals)
{
    for (int i = 0; i < 5; ++i)
        addText(QStringLiteral("before the compaction %1").arg(i));
    CompactRepository(t.state); // the file now holds five items; the previous generation holds one
    for (int i = 0; i < 3; ++i)
        addText(QStringLiteral("after the compaction %1").arg(i));
    table().deleteItems({2});
    const QByteArray expected = contentOf(table());

    for (const qint64 position : {qint64(3), QFileInfo(files().repository).size() / 2, QFileInfo(files().repository).size() - 1}) {
        SCOPED_TRACE(position);
        QByteArray bytes = fileBytes(files().repository);
        bytes[position] ^= 0x01;
        writeBytes(files().repository, bytes);
        const auto fresh = restarted();
        EXPECT_EQ(contentOf(fresh->table()), expected);
        ASSERT_FALSE(fresh->prompts.messages.isEmpty());
        EXPECT_TRUE(fresh->prompts.messages.last().contains(QStringLiteral("recovered from the previous copy")))
            << fresh->prompts.messages.last().toStdString();
        EXPECT_TRUE(fresh->prompts.messages.last().contains(QStringLiteral(": 7"))) << fresh->prompts.messages.last().toStdString();
        // The damaged file is kept aside and the recovered items are written at once.
        EXPECT_FALSE(QDir(t.folders().settings).entryList({QStringLiteral("ClipboardContainer.corrupt-*")}).isEmpty());
        EXPECT_EQ(ReadRepositoryFile(files().repository).records.size(), 7u);
        EXPECT_EQ(restarted()->prompts.messages.size(), 0);
    }
}

TEST_F(JournalTest, ARepositoryMissingBetweenTheTwoRenamesOfACompactionLoadsFromThePreviousGeneration)
{
    for (int i = 0; i < 3; ++i)
        addText(QStringLiteral("item %1").arg(i));
    CompactRepository(t.state);
    addText(QStringLiteral("in the journal"));
    ASSERT_TRUE(QFile::rename(files().repository, files().previous + QStringLiteral(".x")));
    QFile::remove(files().previous);
    // As after "rename the file in place to the previous one": the new file is not there yet.
    ASSERT_TRUE(QFile::rename(files().previous + QStringLiteral(".x"), files().previous));
    const auto fresh = restarted();
    EXPECT_EQ(contentOf(fresh->table()), contentOf(table()));
    EXPECT_TRUE(fresh->prompts.messages.isEmpty());
}

TEST_F(JournalTest, AChangeRefusedByAFullDiskLeavesBothFilesAsTheyWere)
{
    addText(QStringLiteral("stored"));
    addText(QStringLiteral("stored too"));
    const QByteArray repository = fileBytes(files().repository);
    const QByteArray journal = fileBytes(files().journal);
    {
        // Room for part of the record only: the write stops inside it.
        FileSizeLimit limit(rlim_t(journal.size() + 100));
        EXPECT_THROW(addText(QString(2000, QLatin1Char('z'))), IoError);
        EXPECT_THROW(SaveRepository(t.state), IoError); // still pending, still refused
    }
    EXPECT_EQ(fileBytes(files().repository), repository);
    EXPECT_EQ(fileBytes(files().journal), journal);
    EXPECT_EQ(restarted()->table().storedCount(), 2);
    // The change stays in memory and the next save writes it.
    SaveRepository(t.state);
    EXPECT_EQ(restarted()->table().storedCount(), 3);
}

TEST_F(JournalTest, AForeignJournalIsSetAsideNotOverwritten)
{
    addText(QStringLiteral("stored"));
    CompactRepository(t.state);
    writeBytes(files().journal, QByteArray("this is some other program's file, not a journal"));
    const auto fresh = restarted();
    EXPECT_EQ(fresh->table().storedCount(), 1);
    ASSERT_EQ(fresh->prompts.messages.size(), 1);
    const QStringList aside = QDir(t.folders().settings).entryList({QStringLiteral("ClipboardContainer.corrupt-*.journal")});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(fileBytes(t.folders().settings + aside[0]), QByteArray("this is some other program's file, not a journal"));
}
} // namespace

namespace {
// Damage inside one record, anywhere in it, loses that record only; the parser never reads past the end.
TEST(JournalParser, DamageInsideOneRecordLosesThatRecordOnly)
{
    std::vector<QByteArray> payloads;
    QByteArray bytes = EncodeJournalHeader(41);
    std::vector<qsizetype> starts;
    for (int i = 0; i < 10; ++i) {
        payloads.push_back(QByteArray(20 + 37 * i, char('a' + i)));
        starts.push_back(bytes.size());
        bytes += EncodeJournalRecord(42 + quint64(i), payloads.back());
    }
    starts.push_back(bytes.size());
    quint32 seed = 12345;
    const auto next = [&seed](quint32 below) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % below;
    };
    for (int round = 0; round < 400; ++round) {
        const int hit = int(next(10));
        const qsizetype from = starts[size_t(hit)];
        const qsizetype length = starts[size_t(hit) + 1] - from;
        QByteArray damaged = bytes;
        if (round % 2 == 0)
            damaged[from + qsizetype(next(quint32(length)))] ^= char(1 << next(8));
        else {
            const qsizetype at = from + qsizetype(next(quint32(length)));
            const qsizetype run = std::min<qsizetype>(qsizetype(1 + next(64)), from + length - at);
            damaged.replace(at, run, QByteArray(run, '\0'));
        }
        if (damaged == bytes)
            continue;
        const JournalContents journal = ParseJournal(damaged);
        SCOPED_TRACE(testing::Message() << "round " << round << ", record " << hit);
        ASSERT_EQ(journal.records.size(), 9u);
        size_t r = 0;
        for (int i = 0; i < 10; ++i) {
            if (i == hit)
                continue;
            EXPECT_EQ(journal.records[r].seq, 42 + quint64(i));
            EXPECT_EQ(journal.records[r].payload, payloads[size_t(i)]);
            ++r;
        }
        EXPECT_LE(journal.goodLength, journal.size);
        // The last record may look cut short (a crash), which is no damage; any other is.
        if (hit < 9) {
            EXPECT_TRUE(journal.damaged());
        }
        EXPECT_EQ(journal.baseSeq, 41u);
    }
}
} // namespace
