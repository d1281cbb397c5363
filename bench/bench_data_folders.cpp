// The data check and the import at 100,000 items. Targets: a check of 100,000 items with 10,000 stored
// files under 10 s; an import of 100,000 items (no files) under 10 s; the repository written once per action.
#include "capture/ItemIcons.h"
#include "core/SharedState.h"
#include "core/repository/ItemKinds.h"
#include "core/repository/Repository.h"
#include "datafolders/DataCheck.h"
#include "datafolders/ImportData.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
// A working folder of its own with n items; every tenth one a file item whose stored copy is there.
struct Fixture
{
    // Builds n items with IDs 1 to n in a working folder of its own; when files is positive, one
    // item in every n / files is a file item, so 100,000 items and 10,000 files make items 0, 10,
    // 20 and so on files.
    Fixture(int n, int files)
    {
        state.folders = Folders::forProgramFolder(dir.path());
        for (const QString &f : {state.folders.settings, state.folders.versions})
            QDir().mkpath(f);
        ResetItemIcons(state);
        std::vector<ItemRecord> records;
        records.reserve(size_t(n));
        // With files at zero the divisor is set to n + 1 so it is never zero; the files > 0 test
        // below already keeps every item a text item.
        const int every = files > 0 ? n / files : n + 1;
        for (int i = 0; i < n; ++i) {
            ItemRecord r;
            const bool file = files > 0 && i % every == 0;
            const QString caption = file ? QStringLiteral("file%1.txt").arg(i) : QStringLiteral("text item %1").arg(i);
            r.values[fID] = i + 1;
            r.values[fCaption] = caption;
            // A file item's content is its full path in the working folder, and the file is
            // written under that same name, so the check finds each stored copy present.
            r.values[fTheContent] = file ? state.folders.working + caption : caption + QStringLiteral(" with some words\r\n");
            r.values[fContentType] = file ? ContentKind::File : ContentKind::Text;
            r.values[fLastUsed] = 46000.0 + i / 1000.0;
            r.values[fTimesUsed] = qint64(1);
            r.values[fEventType] = 0;
            records.push_back(std::move(r));
            if (file) {
                QFile f(state.folders.working + caption);
                f.open(QIODevice::WriteOnly);
                f.write("stored copy");
            }
        }
        // The table is filled in one replacement before the repository hooks are attached, and the
        // repository is then compacted once over the full table.
        state.items.replaceAll(std::move(records));
        AttachRepositoryHooks(state);
        CompactRepository(state);
    }
    QTemporaryDir dir;
    SharedState state;
};

void BM_CheckData(benchmark::State &s)
{
    Fixture f(int(s.range(0)), int(s.range(1)));
    // Every iteration checks the same unchanged fixture; only the last pass's problem count is
    // reported.
    int problems = 0;
    for (auto _ : s)
        problems = CheckData(f.state).problems;
    s.counters["problems"] = problems;
}

// 10,000 files no item names, moved to the desktop's trash (a data home of the benchmark's own).
void BM_CheckDataOrphansToTrash(benchmark::State &s)
{
    // A fresh empty fixture per iteration, built untimed, because the check moves the orphans away
    // and a second pass would find none.
    for (auto _ : s) {
        s.PauseTiming();
        Fixture f(0, 0);
        const QString home = f.state.folders.program + QStringLiteral("xdg");
        QDir().mkpath(home);
        // Pointing the data home inside the temporary folder keeps the trash the orphans go to
        // within the benchmark's own files.
        qputenv("XDG_DATA_HOME", QFile::encodeName(home));
        for (int i = 0; i < s.range(0); ++i) {
            QFile orphan(f.state.folders.working + QStringLiteral("orphan%1").arg(i));
            orphan.open(QIODevice::WriteOnly);
        }
        s.ResumeTiming();
        const DataCheckResult result = CheckData(f.state);
        // Each orphan must count as one problem and be logged once as moved, so both numbers must
        // equal the orphan count.
        if (result.problems != s.range(0) || result.log.filter(QStringLiteral("Moved to the trash")).size() != s.range(0))
            s.SkipWithError("not every orphan went to the trash");
    }
}

void BM_ImportData(benchmark::State &s)
{
    // The source is built once without files; each iteration imports its working folder into a new
    // empty target.
    Fixture source(int(s.range(0)), 0);
    int saves = 0;
    for (auto _ : s) {
        s.PauseTiming();
        auto target = std::make_unique<Fixture>(0, 0);
        // The after-delete hook saves the target's repository and counts each save; the counter
        // divides the total by the iterations to give saves per import.
        target->state.items.setAfterDelete([&] {
            ++saves;
            SaveRepository(target->state);
        });
        s.ResumeTiming();
        const ImportResult result = ImportData(target->state, source.state.folders.working);
        if (result.imported != s.range(0))
            s.SkipWithError("not every item was imported");
        s.PauseTiming();
        // The target is destroyed untimed, and the hook capturing it goes with it.
        target.reset();
        s.ResumeTiming();
    }
    s.counters["saves_per_import"] = benchmark::Counter(saves, benchmark::Counter::kAvgIterations);
}
} // namespace

// Fixed, small iteration counts, as each pass works over 100,000 items.
BENCHMARK(BM_CheckData)->Args({100000, 10000})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CheckDataOrphansToTrash)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportData)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
