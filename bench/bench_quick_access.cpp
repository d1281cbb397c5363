// The hot-key menu is rebuilt on its first opening after every change (each copy is one), so opening it
// must stay well under 30 ms at 100,000 items: its lists are a top-k selection, not a sort of the table.
#include "core/settings/SettingsKeys.h"
#include "core/SharedState.h"
#include "quickaccess/QuickAccessLists.h"
#include "quickaccess/QuickAccessMenu.h"

#include <QApplication>
#include <QMenu>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

#include <memory>

namespace {
constexpr int kItems = 100000;
constexpr int kFavoriteEvery = 2000; // 50 favourites

struct Fixture
{
    Fixture()
    {
        QRandomGenerator random(7);
        ItemTable &t = state.items;
        const QString filler(60, QLatin1Char('x'));
        for (int i = 0; i < kItems; ++i) {
            ItemRecord newItem;
            newItem.values[fCaption] = QStringLiteral("item %1 ").arg(i) + filler;
            newItem.values[fTheContent] = QStringLiteral("item %1").arg(i);
            newItem.values[fLastUsed] = 46000.0 + random.bounded(100000) / 1000.0;
            newItem.values[fContentType] = i % 7;
            newItem.values[fFavorite] = i % kFavoriteEvery == 0;
            newItem.values[fTimesUsed] = qint64(random.bounded(500));
            t.appendItem(std::move(newItem));
        }
        QImage icon(24, 24, QImage::Format_ARGB32);
        icon.fill(Qt::darkCyan);
        for (int kind = 0; kind < 7; ++kind)
            state.itemIcons.append(icon);
        // The largest lists the settings dialog allows.
        Write(state.store(), Keys::LastUsedCount, 25);
        Write(state.store(), Keys::MostUsedCount, 25);
    }
    SharedState state;
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

// The three lists alone.
void BM_QuickAccessLists(benchmark::State &s)
{
    SharedState &state = fixture().state;
    const QuickAccessListOptions options = QuickAccessListOptions::forMenu(state.store());
    for (auto _ : s)
        benchmark::DoNotOptimize(BuildQuickAccessLists(state.items, options));
}
BENCHMARK(BM_QuickAccessLists)->Unit(benchmark::kMillisecond);

// Opening the menu after a change: the rebuild of its submenus (entries, hints, icons) and the popup.
void BM_OpenMenuAfterChange(benchmark::State &s)
{
    SharedState &state = fixture().state;
    QuickAccessMenu menu(state, nullptr, nullptr);
    for (auto _ : s) {
        menu.settingsChanged();
        menu.menu()->popup(QPoint(100, 100));
        s.PauseTiming();
        if (menu.listsStale() || menu.lastUsedMenu()->actions().size() != 25)
            s.SkipWithError("the menu was not rebuilt");
        menu.menu()->hide();
        s.ResumeTiming();
    }
}
BENCHMARK(BM_OpenMenuAfterChange)->Unit(benchmark::kMillisecond);
}
