// The item list over a big repository: filtering, grouping, the first paint after a load, one capture.
#include "core/DateTime.h"
#include "core/SharedState.h"
#include "items/ItemListProxy.h"
#include "items/ItemListView.h"
#include "items/ItemSearchIndex.h"
#include "items/ItemTableModel.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QTreeView>

#include <benchmark/benchmark.h>

namespace {
constexpr int ItemCount = 100000;

std::vector<ItemRecord> bigRepository(const QDateTime &now)
{
    static const char *words[] = {"invoice", "meeting", "https://example.org/page", "notes", "Release plan",
                                  "password hint", "address", "draft", "Screenshot", "shopping list"};
    QRandomGenerator random(42);
    std::vector<ItemRecord> records(ItemCount);
    const double today = DayTime::fromDateTime(now);
    for (int i = 0; i < ItemCount; ++i) {
        ItemRecord &r = records[size_t(i)];
        r.values[fID] = i + 1;
        r.values[fCaption] = QStringLiteral("%1 %2 number %3").arg(QLatin1String(words[random.bounded(10)]),
                                                                    QLatin1String(words[random.bounded(10)]))
                                 .arg(i);
        r.values[fTheContent] = r.values[fCaption];
        // Spread over the last 400 days, the newest last, as a history grows.
        r.values[fLastUsed] = today - 400.0 * (ItemCount - i) / ItemCount;
        r.values[fCopiedFrom] = QStringLiteral("Window %1").arg(i % 50);
        r.values[fContentType] = i % 7;
        r.values[fProtected] = i % 11 == 0;
        r.values[fFavorite] = i % 13 == 0;
        r.values[fTimesUsed] = qint64(i % 9);
        r.values[fApplicationName] = QStringLiteral("app%1").arg(i % 20);
        r.values[fItemSize] = double(i % 1000) / 7.0;
        r.values[fWithReminder] = 0;
        r.values[fEventType] = 0;
    }
    return records;
}

struct Loaded
{
    SharedState state;
    QDateTime now{QDate(2026, 3, 18), QTime(15, 0)};
    Loaded()
    {
        state.now = [this] { return now; };
        state.items.replaceAll(bigRepository(now));
    }
};

// Applying a filter typed into the box: the proxy over the real item model, alone.
void BM_FilterProxy(benchmark::State &s)
{
    Loaded data;
    ItemTableModel model(data.state);
    ItemListProxy proxy(model);
    proxy.setClock(data.state.now, Qt::Monday);
    const QString patterns[] = {QStringLiteral("%invoice%"), QStringLiteral("%re_ease%pl%")};
    int n = 0;
    for (auto _ : s) {
        proxy.setFilterPattern(patterns[n++ % 2]);
        benchmark::DoNotOptimize(proxy.rowCount());
    }
    s.counters["shown"] = proxy.itemCount();
}
BENCHMARK(BM_FilterProxy)->Unit(benchmark::kMillisecond);

// The same through the shown list: the views' reset, the first row focused and the list painted.
void BM_FilterShownList(benchmark::State &s)
{
    Loaded data;
    ItemListView list(data.state);
    list.resize(900, 400);
    list.show();
    QCoreApplication::processEvents();
    const QString typed[] = {QStringLiteral("invoice"), QStringLiteral("re_ease%pl")};
    int n = 0;
    for (auto _ : s) {
        list.applyFilterText(typed[n++ % 2]);
        list.grid()->viewport()->repaint();
    }
}
BENCHMARK(BM_FilterShownList)->Unit(benchmark::kMillisecond);

// Grouping 100,000 items by the relative date of Last Used.
void BM_GroupByLastUsed(benchmark::State &s)
{
    Loaded data;
    ItemTableModel model(data.state);
    ItemListProxy proxy(model);
    proxy.setClock(data.state.now, Qt::Monday);
    for (auto _ : s) {
        proxy.setGroupColumn(ItemTableModel::ColLastUsed);
        benchmark::DoNotOptimize(proxy.rowCount());
        s.PauseTiming();
        proxy.setGroupColumn(-1);
        s.ResumeTiming();
    }
    proxy.setGroupColumn(ItemTableModel::ColLastUsed);
    s.counters["groups"] = proxy.groupCount();
}
BENCHMARK(BM_GroupByLastUsed)->Unit(benchmark::kMillisecond);

// The same through the shown list (header menu's "Group By This Column": reset, focus, paint).
void BM_GroupByLastUsedShownList(benchmark::State &s)
{
    Loaded data;
    ItemListView list(data.state);
    list.resize(900, 400);
    list.show();
    QCoreApplication::processEvents();
    for (auto _ : s) {
        list.groupByColumn(ItemTableModel::ColLastUsed);
        list.grid()->viewport()->repaint();
        s.PauseTiming();
        list.groupByColumn(-1);
        s.ResumeTiming();
    }
}
BENCHMARK(BM_GroupByLastUsedShownList)->Unit(benchmark::kMillisecond);

// The first paint after a load: with 100,000 items in the item table, the list is made (model, proxy,
// views), laid out and painted (offscreen) and its first row focused, as at start-up.
void BM_FirstPaintAfterLoad(benchmark::State &s)
{
    Loaded data;
    for (auto _ : s) {
        auto list = std::make_unique<ItemListView>(data.state);
        list->resize(900, 400);
        list->show();
        list->FocusFirstRecord();
        list->repaint();
        s.PauseTiming();
        list.reset();
        QCoreApplication::processEvents();
        s.ResumeTiming();
    }
}
BENCHMARK(BM_FirstPaintAfterLoad)->Unit(benchmark::kMillisecond);

// One capture into a shown list of 100,000 items grouped by Last Used and sorted newest first: the item
// is appended and touched, lands in its group and is brought into sight.
void BM_OneCaptureIntoGroupedList(benchmark::State &s)
{
    Loaded data;
    ItemListView list(data.state);
    list.resize(900, 400);
    list.show();
    list.groupByColumn(ItemTableModel::ColLastUsed);
    list.sortByColumn(ItemTableModel::ColLastUsed, Qt::DescendingOrder);
    QCoreApplication::processEvents();
    ItemTable &table = data.state.items;
    int n = 0;
    for (auto _ : s) {
        ItemRecord item;
        item.values[fCaption] = QStringLiteral("captured %1").arg(n++);
        item.values[fLastUsed] = DayTime::fromDateTime(data.now);
        item.values[fItemSize] = 0.01;
        const int id = table.appendItem(std::move(item));
        table.updateItem(id, {{fTimesUsed, 1}});
        table.requestShowItem(id);
        list.grid()->viewport()->repaint();
        s.PauseTiming();
        table.deleteItems({id});
        s.ResumeTiming();
    }
}
BENCHMARK(BM_OneCaptureIntoGroupedList)->Unit(benchmark::kMicrosecond);

// --- searching as the person types, over items of about 200 characters (caption and content)

// Texts of about 200 characters from a small vocabulary with a few accented words, as copied notes read.
std::vector<ItemRecord> longTextRepository(int count, const QDateTime &now)
{
    static const char *words[] = {"invoice", "meeting", "https://example.org/page", "notes", "Release", "plan",
                                  "password", "address", "draft", "Screenshot", "shopping", "list", "the", "and",
                                  "of", "customer", "order", "delivery", "Monday", "report", "budget", "2026"};
    static const char *accented[] = {"Köln", "café", "résumé", "Zürich", "naïve"};
    QRandomGenerator random(42);
    std::vector<ItemRecord> records;
    records.resize(size_t(count));
    const double today = DayTime::fromDateTime(now);
    QByteArray text;
    for (int i = 0; i < count; ++i) {
        ItemRecord &r = records[size_t(i)];
        text.clear();
        while (text.size() < 200) {
            if (random.bounded(40) == 0)
                text += QString::fromUtf8(accented[random.bounded(5)]).toLatin1();
            else
                text += words[random.bounded(int(std::size(words)))];
            text += ' ';
        }
        text += QByteArray::number(i);
        r.values[fID] = i + 1;
        r.values.setLatin1(fTheContent, text.constData(), text.size());
        // The caption is the content's start, as captured texts have it.
        r.values.setLatin1(fCaption, text.constData(), qMin<qsizetype>(text.size(), 40));
        r.values[fLastUsed] = today - 400.0 * (count - i) / count;
        r.values[fCopiedFrom] = QStringLiteral("Window %1").arg(i % 50);
        r.values[fContentType] = 0;
        r.values[fItemSize] = 0.2;
        r.values[fEventType] = 0;
    }
    return records;
}

// One keystroke in the filter box at 100,000 and 1,000,000 items: the pattern grows by a letter, the list
// is filtered anew over the folded texts (made once before the loop: the first search's cost is
// BM_BuildSearchIndex). Counters: items shown after the last key, the folded texts' memory in MB.
void BM_FilterKeystroke(benchmark::State &s)
{
    SharedState state;
    const QDateTime now(QDate(2026, 3, 18), QTime(15, 0));
    state.now = [now] { return now; };
    state.items.replaceAll(longTextRepository(int(s.range(0)), now));
    ItemTableModel model(state);
    ItemListProxy proxy(model);
    proxy.setClock(state.now, Qt::Monday);
    proxy.setFilterPattern(QStringLiteral("%x%"));
    // What the box holds after each key: "k", "ko", ... and a search across words.
    const QString typed[] = {QStringLiteral("%k%"), QStringLiteral("%ko%"), QStringLiteral("%kol%"),
                             QStringLiteral("%koln%"), QStringLiteral("%koln report%"), QStringLiteral("%deliv_ry%budget%")};
    size_t n = 0;
    for (auto _ : s) {
        proxy.setFilterPattern(typed[n++ % std::size(typed)]);
        benchmark::DoNotOptimize(proxy.rowCount());
    }
    proxy.setFilterPattern(QStringLiteral("%koln%"));
    s.counters["shown"] = proxy.itemCount();
    s.counters["indexMB"] = double(proxy.searchIndex().memoryBytes()) / (1024 * 1024);
}
BENCHMARK(BM_FilterKeystroke)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The first search's one-time cost: folding every item's caption and content.
void BM_BuildSearchIndex(benchmark::State &s)
{
    SharedState state;
    const QDateTime now(QDate(2026, 3, 18), QTime(15, 0));
    state.items.replaceAll(longTextRepository(int(s.range(0)), now));
    for (auto _ : s) {
        ItemSearchIndex index;
        index.build(state.items);
        benchmark::DoNotOptimize(index.size());
    }
}
BENCHMARK(BM_BuildSearchIndex)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);
}
