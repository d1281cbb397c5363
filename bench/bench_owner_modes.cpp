// The start-time walk that takes the group's and others' rights from the data folder: 10,000 stored files
// in 100 folders (plus the folders). "loose" is the first start after an older version left everything
// 0644/0755 (each entry is changed); "tight" is every later start (each entry is only looked at).
#include "core/files/OwnerOnly.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/stat.h>

namespace {
constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 100;

QString makeTree(const QTemporaryDir &dir)
{
    const QString root = dir.path() + QStringLiteral("/data/");
    for (int f = 0; f < kFolders; ++f) {
        const QString folder = root + QStringLiteral("Folder%1/").arg(f);
        QDir().mkpath(folder);
        for (int i = 0; i < kFilesPerFolder; ++i) {
            QFile file(folder + QStringLiteral("file%1.txt").arg(i));
            file.open(QIODevice::WriteOnly);
            file.write("x");
        }
    }
    return root;
}

void loosen(const QString &root)
{
    ::chmod(QFile::encodeName(root).constData(), 0755);
    for (int f = 0; f < kFolders; ++f) {
        const QString folder = root + QStringLiteral("Folder%1/").arg(f);
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        for (int i = 0; i < kFilesPerFolder; ++i)
            ::chmod(QFile::encodeName(folder + QStringLiteral("file%1.txt").arg(i)).constData(), 0644);
    }
}

void BM_TightenLoose(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString root = makeTree(dir);
    for (auto _ : state) {
        state.PauseTiming();
        loosen(root);
        state.ResumeTiming();
        benchmark::DoNotOptimize(TightenToOwner(root));
    }
}
BENCHMARK(BM_TightenLoose)->Unit(benchmark::kMillisecond);

void BM_TightenAlreadyTight(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString root = makeTree(dir);
    TightenToOwner(root);
    for (auto _ : state)
        benchmark::DoNotOptimize(TightenToOwner(root));
}
BENCHMARK(BM_TightenAlreadyTight)->Unit(benchmark::kMillisecond);
}
