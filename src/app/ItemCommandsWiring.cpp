#include "ItemCommandsWiring.h"

#include "MainToolBar.h"
#include "PreviewWiring.h"
#include "commands/view/ItemCommandsController.h"
#include "commands/view/ItemMenu.h"
#include "core/SharedState.h"
#include "items/ItemListProxy.h"
#include "items/ItemListView.h"
#include "items/ItemTableModel.h"
#include "preview/view/PreviewPane.h"

#include <QAction>
#include <QListView>
#include <QTimer>
#include <QTreeView>

ItemCommandsController *WireItemCommands(const ItemCommandsParts &parts)
{
    ItemListView *list = &parts.list;
    PreviewWiring *preview = &parts.preview;
    ItemCommandsController::Hooks hooks;
    // The list shows the item table through its proxy; group rows are no item.
    hooks.storedRowOf = [list](const QModelIndex &index) { return list->proxy()->storedRowAt(index); };
    hooks.showPreview = [preview](bool rebuild) { preview->previewCurrent(rebuild); };
    hooks.resetPreview = [preview] { preview->resetPreview(); };
    hooks.forgetPreviewedRow = [preview] { preview->forgetPreviewedRow(); };
    hooks.focusFirstRecord = [preview] { preview->focusFirstRecord(); };
    hooks.copyFocused = parts.copyFocused;
    hooks.toggleReminder = parts.toggleReminder;
    const ItemCommandsController::Columns columns{ItemTableModel::ColProtected, ItemTableModel::ColFavorite,
                                                  ItemTableModel::ColGroup};
    auto *commands = new ItemCommandsController(parts.state, parts.launcher, list->grid(), parts.pane.textViewer(),
                                                &parts.window, hooks, columns);
    commands->setHttpClient(parts.http);
    // An item edited in the preview keeps the list's focus when a capture asks to show its new item.
    list->setInPlaceEditCheck([commands] { return commands->editing(); });
    parts.toolbar.placeCommandButtons(commands->deleteButton(), commands->editOpenButton(), commands->saveAsButton());
    // In the card view the commands act on the cards' selection: its menu and Delete key come from the list.
    QObject::connect(list, &ItemListView::cardsShownChanged, commands, [list, commands](bool cards) {
        commands->setSelectionView(cards ? static_cast<QAbstractItemView *>(list->cards()) : list->grid());
    });
    QObject::connect(list, &ItemListView::contextMenuRequested, commands, [list, commands](const QPoint &globalPos) {
        if (list->cardsShown())
            commands->openItemMenu(globalPos);
    });
    QObject::connect(list, &ItemListView::deleteRequested, commands, [list, commands] {
        if (list->cardsShown())
            commands->deleteSelected();
    });
    ItemMenu *menu = commands->menu();
    menu->setLayoutEntriesShown(true);
    QObject::connect(menu->saveLayoutAction(), &QAction::triggered, commands, parts.saveLayout);
    QObject::connect(menu->defaultLayoutAction(), &QAction::triggered, list, &ItemListView::useDefaultLayout);

    // A click on a Reminder cell: by ID, once the click has been handled (the reminder dialog is modal).
    const std::function<void(int)> toggleReminder = parts.toggleReminder;
    SharedState *state = &parts.state;
    QObject::connect(list->grid(), &QAbstractItemView::clicked, commands, [=](const QModelIndex &index) {
        if (index.column() != ItemTableModel::ColWithReminder)
            return;
        const int row = list->proxy()->storedRowAt(index);
        if (row < 0)
            return;
        const int id = state->items.storedRecord(row).values[fID].toInt();
        QTimer::singleShot(0, commands, [=] {
            if (state->items.contains(id))
                toggleReminder(id);
        });
    });
    return commands;
}
