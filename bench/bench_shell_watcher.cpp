// The shell watcher's two speed figures inside one process:
// - WatchSetup: inotify watches for a tree of 50,000 folders, from start() (which returns at once) to the
//   source's ready(); the set-up runs in the watching thread.
// - SavedFileToItem: a file written by another program until its item is in the table (the watcher's
//   whole path: the kernel notice, the watching thread, the repeat test, the filter, the copy and the
//   append), for inotify and, when the process may use it, fanotify. The file is written by a child
//   process (fanotify leaves out the program's own writes); the child's start is part of the time.
#include "capture/ItemIcons.h"
#include "capture/ShellWatcher.h"
#include "core/SharedState.h"
#include "core/settings/SettingsKeys.h"
#include "platform/linux/FanotifySource.h"
#include "platform/linux/InotifySource.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/stat.h>

namespace {
constexpr int kFolders = 50000;

// 50 folders of 1,000 folders each (plus the top ones), made once per run.
const QString &folderTree()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/hoardly-bench-tree-XXXXXX"));
    static bool made = false;
    if (!made) {
        const QByteArray root = QFile::encodeName(dir.path());
        for (int top = 0; top < 50; ++top) {
            const QByteArray topPath = root + "/t" + QByteArray::number(top);
            ::mkdir(topPath.constData(), 0755);
            for (int i = 0; i < kFolders / 50 - 1; ++i)
                ::mkdir((topPath + "/f" + QByteArray::number(i)).constData(), 0755);
        }
        made = true;
    }
    static const QString path = dir.path();
    return path;
}

bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

void WatchSetup(benchmark::State &st)
{
    const QString root = folderTree();
    for (auto _ : st) {
        InotifySource source({QFile::encodeName(root)});
        bool ready = false;
        QObject::connect(&source, &IFileChangeSource::ready, [&] { ready = true; });
        QElapsedTimer returned;
        returned.start();
        source.start(nullptr);
        st.counters["start_returns_ms"] = double(returned.nsecsElapsed()) / 1e6;
        if (!waitFor([&] { return ready; }, 60000))
            st.SkipWithError("the set-up did not finish");
        st.counters["folders"] = source.watchedFolders();
    }
}
BENCHMARK(WatchSetup)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void SavedFileToItem(benchmark::State &st)
{
    const bool fanotify = st.range(0) == 1;
    QTemporaryDir program;
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/hoardly-bench-home-XXXXXX"));
    SharedState state;
    state.folders = Folders::forProgramFolder(program.path());
    for (const QString &f : {state.folders.working, state.folders.settings, state.folders.temp,
                             state.folders.versions, state.folders.unzip})
        QDir().mkpath(f);
    ResetItemIcons(state);
    Write(state.store(), Keys::ShellAsSource, true);
    Write(state.store(), Keys::FileVersionsToKeep, 1);
    std::unique_ptr<IFileChangeSource> source;
    if (fanotify)
        source = std::make_unique<FanotifySource>(QList<QByteArray>{QFile::encodeName(home.path())});
    else
        source = std::make_unique<InotifySource>(QList<QByteArray>{QFile::encodeName(home.path())});
    bool ready = false;
    QObject::connect(source.get(), &IFileChangeSource::ready, [&] { ready = true; });
    ShellWatcher watcher(state, source.get());
    if (!watcher.Execute() || !waitFor([&] { return ready; }, 10000)) {
        st.SkipWithError("the source cannot start here");
        return;
    }
    int n = 0;
    for (auto _ : st) {
        const int before = state.items.storedCount();
        const QString path = home.path() + QStringLiteral("/note%1.txt").arg(n++);
        QProcess::startDetached(QStringLiteral("/bin/sh"),
                                {QStringLiteral("-c"), QStringLiteral("printf saved > \"$1\""), QStringLiteral("sh"), path});
        if (!waitFor([&] { return state.items.storedCount() > before; }, 5000)) {
            st.SkipWithError("the saved file did not become an item");
            return;
        }
    }
}
BENCHMARK(SavedFileToItem)->Arg(0)->Arg(1)->ArgName("fanotify")->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
} // namespace
