// Deleting a selection is one bulk change: 1,000 selected items out of 100,000 must be gone, with their
// stored copies and the repository saved once, in well under a second, with the item list showing the
// table (model, grid and its selection attached, as in the program).
#include "commands/DeleteItems.h"
#include "commands/ItemGroups.h"
#include "commands/view/ItemCommandsController.h"
#include "core/SharedState.h"
#include "core/repository/Repository.h"
#include "items/ItemTableModel.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTreeView>
#include <benchmark/benchmark.h>

namespace {
// Every question is answered Yes.
class YesPrompts final : public IPrompts
{
public:
    Button ask(const QString &, const QList<Button> &) override { return Button::Yes; }
    void showMessage(const QString &) override {}
    void setStatusText(const QString &) override {}
    void showAlert(const QString &, const QString &, int) override {}
    void closeAlerts() override {}
    bool showProgress(const QString &) override { return true; }
    void setBusyCursor(bool) override {}
    void bringToFront() override {}
};

struct Fixture
{
    explicit Fixture(int n)
    {
        state.folders = Folders::forProgramFolder(dir.path());
        QDir().mkpath(state.folders.settings);
        state.prompts = &prompts;
        append(n);
        SaveRepository(state);
        AttachRepositoryHooks(state);
        model = std::make_unique<ItemTableModel>(state);
        grid.setModel(model.get());
        grid.setUniformRowHeights(true);
        grid.setSelectionMode(QAbstractItemView::ExtendedSelection);
        grid.setSelectionBehavior(QAbstractItemView::SelectRows);
        grid.resize(900, 400);
        grid.show();
        QApplication::processEvents();
    }
    // n more text items, saved once.
    void append(int n)
    {
        ItemTable &t = state.items;
        const ItemTableHooksSuspended noSaves(t);
        const QString filler(260, QLatin1Char('x'));
        for (int i = 0; i < n; ++i) {
            ItemRecord newItem;
            const QString content = QStringLiteral("item %1 ").arg(counter++) + filler + QStringLiteral("\r\n");
            newItem.values[fCaption] = content.left(30);
            newItem.values[fTheContent] = content;
            newItem.values[fLastUsed] = 46000.0 + i / 1000.0;
            newItem.values[fContentType] = 0;
            newItem.values[fProtected] = i % 10 == 0;
            newItem.values[fFavorite] = false;
            newItem.values[fTimesUsed] = qint64(i % 17);
            newItem.values[fItemSize] = content.size() / 1024.0;
            t.appendItem(std::move(newItem));
        }
        if (state.repositoryStore.attached())
            t.afterBulkChange();
    }
    // Every step-th row selected in the grid, as the person would; returns them as the commands get them
    // (the items' IDs).
    QList<int> select(int count, int step)
    {
        QItemSelection selection;
        QList<int> ids;
        for (int i = 0; i < count; ++i) {
            const int row = 1 + i * step;
            selection.select(model->index(row, 0), model->index(row, ItemTableModel::ColumnCount - 1));
            ids << state.items.storedRecord(row).values[fID].toInt();
        }
        grid.selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
        return ids;
    }

    QTemporaryDir dir;
    YesPrompts prompts;
    SharedState state;
    std::unique_ptr<ItemTableModel> model;
    QTreeView grid;
    int counter = 0;
};

void BM_DeleteSelectedItems(benchmark::State &s)
{
    const int total = int(s.range(0));
    const int selected = int(s.range(1));
    Fixture f(total);
    for (auto _ : s) {
        s.PauseTiming();
        const QList<int> ids = f.select(selected, total / selected - 1);
        s.ResumeTiming();
        const DeleteOutcome outcome = DeleteSelectedItems(f.state, ids);
        QApplication::processEvents(); // the grid repaints once the bulk change ends
        s.PauseTiming();
        if (outcome.deleted < selected * 8 / 10)
            s.SkipWithError("too few items deleted");
        f.append(outcome.deleted);
        s.ResumeTiming();
    }
    s.counters["items"] = total;
}
BENCHMARK(BM_DeleteSelectedItems)->Args({100000, 1000})->Unit(benchmark::kMillisecond)->Iterations(5);

// The same through the item list: the selection read from the grid, the question, the deletion, the
// first row focused again.
void BM_DeleteSelectionFromTheList(benchmark::State &s)
{
    const int total = int(s.range(0));
    const int selected = int(s.range(1));
    Fixture f(total);
    ItemCommandsController::Hooks hooks;
    hooks.storedRowOf = [](const QModelIndex &index) { return index.isValid() ? index.row() : -1; };
    hooks.focusFirstRecord = [&f] {
        f.grid.selectionModel()->setCurrentIndex(f.model->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    };
    ItemCommandsController commands(f.state, nullptr, &f.grid, nullptr, &f.grid, hooks, {});
    for (auto _ : s) {
        s.PauseTiming();
        f.select(selected, total / selected - 1);
        const int before = f.state.items.storedCount();
        s.ResumeTiming();
        commands.deleteSelected();
        QApplication::processEvents();
        s.PauseTiming();
        if (before - f.state.items.storedCount() < selected * 8 / 10)
            s.SkipWithError("too few items deleted");
        f.append(before - f.state.items.storedCount());
        s.ResumeTiming();
    }
}
BENCHMARK(BM_DeleteSelectionFromTheList)->Args({100000, 1000})->Unit(benchmark::kMillisecond)->Iterations(5);

// Protect (or any group command) over the same selection: one save as well.
void BM_ProtectSelectedItems(benchmark::State &s)
{
    const int total = int(s.range(0));
    const int selected = int(s.range(1));
    Fixture f(total);
    bool on = true;
    for (auto _ : s) {
        s.PauseTiming();
        const QList<int> ids = f.select(selected, total / selected - 1);
        s.ResumeTiming();
        SetItemsProtected(f.state, ids, on);
        QApplication::processEvents();
        on = !on;
    }
}
BENCHMARK(BM_ProtectSelectedItems)->Args({100000, 1000})->Unit(benchmark::kMillisecond)->Iterations(5);
}
