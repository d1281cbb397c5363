// A change costs one journal record, whatever the size of the repository; the whole file is written only
// by a compaction, whose cost should stay close to writing the same bytes plainly. Loading (the file plus
// a journal) must stay well under 300 ms at 100,000 items.
#include "core/files/AtomicFile.h"
#include "core/repository/Repository.h"
#include "core/repository/RepositoryLoader.h"
#include "core/files/Scrambler.h"
#include "core/SharedState.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {
// A state over a temporary folder holding n items of about 300 characters each.
struct Fixture
{
    explicit Fixture(int n)
    {
        state.folders = Folders::forProgramFolder(dir.path());
        QDir().mkpath(state.folders.settings);
        ItemTable &t = state.items;
        const QString filler(260, QLatin1Char('x'));
        for (int i = 0; i < n; ++i) {
            ItemRecord newItem;
            const QString content = QStringLiteral("item %1 ").arg(i) + filler + QStringLiteral("\r\n");
            newItem.values[fCaption] = content.left(30);
            newItem.values[fTheContent] = content;
            newItem.values[fLastUsed] = 46000.0 + i / 1000.0;
            newItem.values[fCopiedFrom] = QStringLiteral("Editor");
            newItem.values[fContentType] = 0;
            newItem.values[fProtected] = false;
            newItem.values[fFavorite] = false;
            newItem.values[fTimesUsed] = qint64(i % 17);
            newItem.values[fApplicationName] = QStringLiteral("kate");
            newItem.values[fReminderDate] = 0.0;
            newItem.values[fItemSize] = content.size() / 1024.0;
            newItem.values[fWithReminder] = 0;
            t.appendItem(std::move(newItem));
        }
    }
    QTemporaryDir dir;
    SharedState state;
};

qint64 journalBytes(const Fixture &f)
{
    return QFileInfo(RepositoryFiles::of(RepositoryFilePath(f.state.folders.settings)).journal).size();
}

// A compaction: the whole table encoded, scrambled and written as a new generation.
void BM_CompactRepository(benchmark::State &s)
{
    Fixture f(int(s.range(0)));
    for (auto _ : s)
        f.state.repositoryStore.compact(RepositoryFilePath(f.state.folders.settings));
    const qint64 bytes = QFileInfo(RepositoryFilePath(f.state.folders.settings)).size();
    s.counters["file_MB"] = double(bytes) / 1e6;
    s.SetBytesProcessed(s.iterations() * bytes);
}

// A capture: one record of about 300 characters appended to n and saved through the table's save hook
// (one journal record, flushed to the disk). Compactions start when the journal grows past its threshold
// and run on their worker thread, as in the program.
void BM_AppendThenSave(benchmark::State &s)
{
    Fixture f(int(s.range(0)));
    SaveRepository(f.state);
    AttachRepositoryHooks(f.state);
    ItemTable &t = f.state.items;
    const QString content = QStringLiteral("appended ") + QString(280, QLatin1Char('y')) + QStringLiteral("\r\n");
    qint64 appended = 0;
    for (auto _ : s) {
        const qint64 before = journalBytes(f);
        ItemRecord newItem;
        newItem.values[fCaption] = content.left(30);
        newItem.values[fTheContent] = content;
        newItem.values[fLastUsed] = 46500.0;
        newItem.values[fTimesUsed] = qint64(0);
        t.appendItem(std::move(newItem));
        const qint64 after = journalBytes(f);
        if (after > before)
            appended += after - before;
    }
    f.state.repositoryStore.waitForCompaction();
    s.counters["journal_bytes_per_save"] = double(appended) / double(s.iterations());
}

// The touch that follows a capture or a reuse: LastUsed and TimesUsed of the last record, saved.
void BM_TouchLastThenSave(benchmark::State &s)
{
    Fixture f(int(s.range(0)));
    SaveRepository(f.state);
    AttachRepositoryHooks(f.state);
    ItemTable &t = f.state.items;
    double lastUsed = 46600.0;
    for (auto _ : s) {
        t.touchItem(t.storedRecord(t.storedCount() - 1).values[fID].toInt(), lastUsed += 0.001);
    }
    f.state.repositoryStore.waitForCompaction();
}

// The same number of bytes written plainly through a buffered stream, for comparison.
void BM_PlainBufferedWrite(benchmark::State &s)
{
    Fixture f(int(s.range(0)));
    SaveRepository(f.state);
    const qint64 bytes = QFileInfo(RepositoryFilePath(f.state.folders.settings)).size();
    const QByteArray data(bytes, 'p');
    const QByteArray path = QFile::encodeName(f.state.folders.settings + QStringLiteral("plain.bin"));
    for (auto _ : s) {
        std::FILE *out = std::fopen(path.constData(), "wb");
        std::fwrite(data.constData(), 1, size_t(data.size()), out);
        std::fclose(out);
    }
    s.SetBytesProcessed(s.iterations() * bytes);
}

// A start: the repository file of n items plus a journal of s.range(1) changes (captures and touches).
void BM_LoadRepository(benchmark::State &s)
{
    Fixture f(int(s.range(0)));
    SaveRepository(f.state);
    AttachRepositoryHooks(f.state);
    f.state.repositoryStore.setMinimumCompactionSize(qint64(1) << 40);
    ItemTable &t = f.state.items;
    for (int i = 0; i < int(s.range(1)); ++i) {
        if (i % 2 == 0) {
            ItemRecord newItem;
            newItem.values[fTheContent] = QStringLiteral("journal %1 ").arg(i) + QString(200, QLatin1Char('j'));
            newItem.values[fTimesUsed] = qint64(0);
            t.appendItem(std::move(newItem));
        } else {
            t.updateItem(t.storedRecord(t.storedCount() - 1).values[fID].toInt(), {{fTimesUsed, qint64(i)}});
        }
    }
    SharedState loaded;
    loaded.folders = f.state.folders;
    for (auto _ : s) {
        LoadRepository(loaded);
        benchmark::DoNotOptimize(loaded.items.storedCount());
    }
    s.counters["journal_MB"] = double(journalBytes(f)) / 1e6;
}

void BM_FindContent(benchmark::State &s)
{
    Fixture f(100000);
    const QString present = f.state.items.storedRecord(99999).values[fTheContent].toString();
    const QString absent = present + QStringLiteral("!");
    for (auto _ : s) {
        benchmark::DoNotOptimize(f.state.items.findStoredRowByContent(present));
        benchmark::DoNotOptimize(f.state.items.findStoredRowByContent(absent));
    }
}
}

BENCHMARK(BM_CompactRepository)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendThenSave)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TouchLastThenSave)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainBufferedWrite)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadRepository)->Args({10000, 0})->Args({100000, 0})->Args({100000, 10000})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindContent)->Unit(benchmark::kMicrosecond);

namespace {
void BM_EncodeOnly(benchmark::State &s)
{
    Fixture f(int(s.range(0)));
    for (auto _ : s)
        benchmark::DoNotOptimize(EncodeItemPacket(f.state.items));
}
void BM_ScrambleOnly(benchmark::State &s)
{
    Fixture f(int(s.range(0)));
    const QByteArray plain = EncodeItemPacket(f.state.items);
    for (auto _ : s)
        benchmark::DoNotOptimize(Scrambled(plain));
}
void BM_ScrambleInPlaceOnly(benchmark::State &s)
{
    Fixture f(int(s.range(0)));
    QByteArray buffer = EncodeItemPacket(f.state.items);
    for (auto _ : s)
        ScrambleInPlace(buffer);
}
void BM_UnscrambleInPlaceOnly(benchmark::State &s)
{
    Fixture f(int(s.range(0)));
    QByteArray buffer = EncodeItemPacket(f.state.items);
    for (auto _ : s)
        UnscrambleInPlace(buffer);
}
void BM_DecodeOnly(benchmark::State &s)
{
    Fixture f(int(s.range(0)));
    const QByteArray plain = EncodeItemPacket(f.state.items);
    for (auto _ : s)
        benchmark::DoNotOptimize(DecodeItemPacket(plain));
}
}
BENCHMARK(BM_EncodeOnly)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrambleOnly)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrambleInPlaceOnly)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnscrambleInPlaceOnly)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeOnly)->Arg(100000)->Unit(benchmark::kMillisecond);

namespace {
void BM_AtomicWriteOnly(benchmark::State &s)
{
    Fixture f(int(s.range(0)));
    const QByteArray plain = EncodeItemPacket(f.state.items);
    const QString path = f.state.folders.settings + QStringLiteral("atomic.bin");
    for (auto _ : s)
        WriteFileAtomically(path, plain);
}
}
BENCHMARK(BM_AtomicWriteOnly)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
