// CPU time of one captured text item through the clipboard watcher's whole pass (formats, duplicate test,
// limits, append, touch), with N items already stored. "limit" sets an item-count limit that is not reached
// (every append checks it first); "save" attaches the repository hooks, so a new item and its first use
// are written to the journal and flushed as the program does. The source detection reads /proc as the
// program does.
#include "capture/ClipboardWatcher.h"
#include "core/DateTime.h"
#include "core/SharedState.h"
#include "core/repository/Repository.h"
#include "core/settings/SettingsKeys.h"
#include "platform/Clipboard.h"
#include "platform/ProcessList.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <unistd.h>

namespace {
class TextClipboard final : public IClipboard
{
public:
    QByteArray text;
    QStringList formats() override { return {QStringLiteral("text/plain")}; }
    std::optional<QByteArray> data(const QString &, int) override { return text; }
    void setMimeData(QMimeData *) override {}
};

// This process owns the clipboard; the process list is read from /proc as in the program.
class ProcSourceInfo final : public ISourceInfo
{
public:
    std::optional<qint64> clipboardOwnerPid() override { return qint64(getpid()); }
    QString foregroundWindowTitle() override { return QStringLiteral("Editor"); }
    std::optional<qint64> foregroundWindowPid() override { return qint64(getpid()); }
    bool listProcesses(QList<ProcessEntry> &list, bool fullPath) override { return ProcessList::list(list, fullPath); }
    QString processImageName(qint64 pid, bool fullPath) override { return ProcessList::imageName(pid, fullPath); }
    std::optional<QString> listedProcessName(qint64 pid) override
    {
        if (const std::optional<ProcessEntry> e = ProcessList::entry(pid, false))
            return e->name;
        return std::nullopt;
    }
};

void fill(SharedState &state, int count)
{
    ItemTable &table = state.items;
    const double now = DayTime::fromDateTime(QDateTime::currentDateTime());
    for (int i = 0; i < count; ++i) {
        const QString text = QStringLiteral("stored item number %1 with some words\r\n").arg(i);
        ItemRecord item;
        item.values[fCaption] = text.trimmed();
        item.values[fTheContent] = text;
        item.values[fContentType] = 0;
        item.values[fLastUsed] = now - 1.0 + i * 1e-6;
        item.values[fTimesUsed] = qint64(1);
        item.values[fProtected] = false;
        table.appendItem(std::move(item));
    }
}

void BM_CaptureText(benchmark::State &bench)
{
    QTemporaryDir dir;
    SharedState state;
    state.folders = Folders::forProgramFolder(dir.path());
    TextClipboard clipboard;
    ProcSourceInfo source;
    state.clipboard = &clipboard;
    state.sourceInfo = &source;
    // A count limit far above the stored items: the check runs, nothing is deleted.
    if (bench.range(1))
        Write(state.store(), Keys::LimitItems, 10000000);
    fill(state, int(bench.range(0)));
    if (bench.range(2)) {
        QDir().mkpath(state.folders.settings);
        AttachRepositoryHooks(state);
        SaveRepository(state);
    }
    ClipboardWatcher watcher(state, nullptr);

    qint64 n = 0;
    for (auto _ : bench) {
        clipboard.text = QByteArrayLiteral("freshly copied text ") + QByteArray::number(n++);
        watcher.handleClipboardChange();
    }
    bench.counters["items"] = double(state.items.storedCount());
}
BENCHMARK(BM_CaptureText)
    ->ArgsProduct({{0, 10000, 100000}, {0, 1}, {0, 1}})
    ->ArgNames({"stored", "limit", "save"})
    ->Unit(benchmark::kMillisecond);
}
