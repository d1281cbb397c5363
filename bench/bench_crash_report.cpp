// The crash handler is set up at every start and looks for a report left by a crash: with none there, both
// together must cost nothing a person could notice (well under a millisecond).
#include "errors/BugReport.h"
#include "errors/StackWalk.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void BM_LookForALeftReportWhenThereIsNone(benchmark::State &state)
{
    QTemporaryDir dir;
    for (auto _ : state)
        benchmark::DoNotOptimize(CrashReportWaiting(dir.path()));
}
BENCHMARK(BM_LookForALeftReportWhenThereIsNone);

// What the installation does besides a few system calls: the header and the unwinder's set-up.
void BM_PrepareTheCrashHandler(benchmark::State &state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReportHeader(CurrentProgramState(-1)));
        PrepareStackWalk();
    }
}
BENCHMARK(BM_PrepareTheCrashHandler)->Unit(benchmark::kMicrosecond);

// An error's report: the stack at the catch, named and demangled.
void BM_TraceOfAnEscapedError(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(CurrentStackTrace());
}
BENCHMARK(BM_TraceOfAnEscapedError)->Unit(benchmark::kMillisecond);

} // namespace
