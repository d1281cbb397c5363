/*
 * Connects the item list to the item commands. The toolbar buttons, the context menu, the reminder
 * key, the Delete key, cell clicks and the Group column editor all end in command functions that
 * act on the shared state by item ID. Commands run inside run(), which turns an IoError into a
 * message, and most of them then call changed() to emit itemsChanged. The selection is read from a
 * replaceable selection view, falling back to the main view, and becomes item IDs in display
 * order, with GroupRow for group rows. In-place editing goes through the preview viewer: the
 * checked Edit/Open button marks an edit, and releasing it saves. A press in the list ends the
 * edit unsaved but keeps it briefly, so that a double-click can still save it.
 */
#include "ItemCommandsController.h"

#include "DialogCommandDialogs.h"
#include "GroupColumnDelegate.h"
#include "ItemMenu.h"
#include "commands/CommandShortcuts.h"
#include "commands/DeleteItems.h"
#include "commands/EditInPlace.h"
#include "commands/ItemGroups.h"
#include "commands/OpenItem.h"
#include "commands/SelectedRows.h"
#include "commands/SaveItemAs.h"
#include "core/Errors.h"
#include "core/SharedState.h"
#include "core/repository/ItemKinds.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/Translation.h"
#include "core/text/RtfReader.h"
#include "core/text/RtfWriter.h"
#include "preview/view/PreviewTextViewer.h"
#include "sharing/view/FacebookSharing.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {
QToolButton *toolButton(QWidget *parent, const char *name, const char *hint, const char *icon)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(QLatin1String(hint));
    button->setIcon(QIcon::fromTheme(QLatin1String(icon)));
    // The owner widget parents and owns each button.
    button->setFixedSize(31, 35);
    button->setAutoRaise(true);
    return button;
}

// The rows from the root down to index, for ordering rows as the view shows them (also below group rows).
QList<int> rowPath(QModelIndex index)
{
    QList<int> path;
    for (; index.isValid(); index = index.parent())
        path.prepend(index.row());
    return path;
}
}

ItemCommandsController::ItemCommandsController(SharedState &state, IDesktopLauncher *launcher, QAbstractItemView *view,
                                               PreviewTextViewer *viewer, QWidget *owner, Hooks hooks, Columns columns)
    : QObject(owner), m_state(state), m_launcher(launcher), m_view(view), m_viewer(viewer), m_hooks(std::move(hooks)),
      m_columns(columns), m_ownDialogs(std::make_unique<DialogCommandDialogs>(owner))
{
    // Commands use the controller's own dialogs until setDialogs supplies others.
    m_dialogs = m_ownDialogs.get();
    m_deleteButton = toolButton(owner, "m_deleteButton", "Delete Selected", "edit-delete");
    m_editOpenButton = toolButton(owner, "m_editOpenButton", "Open/Edit Content", "document-edit");
    // The checked state means an in-place edit is open; releasing the button saves it.
    m_editOpenButton->setCheckable(true);
    m_saveAsButton = toolButton(owner, "m_saveAsButton", "Save Item As...", "document-save-as");
    connect(m_deleteButton, &QToolButton::clicked, this, &ItemCommandsController::deleteSelected);
    connect(m_editOpenButton, &QToolButton::clicked, this, &ItemCommandsController::editOpenToggled);
    connect(m_saveAsButton, &QToolButton::clicked, this, &ItemCommandsController::saveAs);

    m_menu = new ItemMenu(owner);
    connect(m_menu->copyAction(), &QAction::triggered, this, [this] {
        if (m_hooks.copyFocused)
            m_hooks.copyFocused();
    });
    connect(m_menu->openAction(), &QAction::triggered, this, &ItemCommandsController::editOpenContent);
    connect(m_menu->saveAsAction(), &QAction::triggered, this, &ItemCommandsController::saveAs);
    connect(m_menu->reminderAction(), &QAction::triggered, this, &ItemCommandsController::toggleReminderOfFocused);
    connect(m_menu->facebookAction(), &QAction::triggered, this, &ItemCommandsController::shareOnFacebook);
    // This creates m_facebook before the menu is ever prepared; prepareMenu and shareOnFacebook
    // dereference it without a check.
    setHttpClient(nullptr);
    connect(m_menu->deleteAction(), &QAction::triggered, this, &ItemCommandsController::deleteSelected);
    connect(m_menu->newGroupAction(), &QAction::triggered, this, &ItemCommandsController::newGroup);
    connect(m_menu->clearGroupAction(), &QAction::triggered, this, [this] { setGroupOfSelection(QString(), false); });
    connect(m_menu, &ItemMenu::groupChosen, this, [this](const QString &group) { setGroupOfSelection(group, false); });
    connect(m_menu->protectAction(), &QAction::triggered, this, [this] { protectSelection(true); });
    connect(m_menu->unprotectAction(), &QAction::triggered, this, [this] { protectSelection(false); });
    connect(m_menu, &ItemMenu::versionChosen, this, &ItemCommandsController::openVersion);

    // Set/Cancel A Reminder has no toolbar button: its key works in the list itself.
    m_reminderKey = new QAction(this);
    m_reminderKey->setObjectName(QStringLiteral("m_reminderKey"));
    m_reminderKey->setShortcuts(CommandShortcuts(ItemCommand::SetReminder));
    // The key fires only while focus is in a view the action was added to.
    m_reminderKey->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(m_reminderKey, &QAction::triggered, this, &ItemCommandsController::toggleReminderOfFocused);
    view->addAction(m_reminderKey);

    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { openItemMenu(m_view->viewport()->mapToGlobal(pos)); });
    // The Delete key in the list deletes the selection (and goes no further).
    view->installEventFilter(this);
    connect(view, &QAbstractItemView::clicked, this, &ItemCommandsController::cellClicked);
    // A press on the list ends an edit without saving it; so does moving to another row.
    connect(view, &QAbstractItemView::pressed, this, &ItemCommandsController::dropEditing);
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &ItemCommandsController::focusedRowChanged);
    connect(view, &QAbstractItemView::doubleClicked, this, &ItemCommandsController::doubleClicked);

    if (m_columns.groupColumn >= 0) {
        auto setGroup = [this](const QModelIndex &index, const QString &group) {
            // Rows without a stored record, such as group rows, map to a negative row and are
            // ignored.
            const int row = m_hooks.storedRowOf ? m_hooks.storedRowOf(index) : -1;
            if (row < 0)
                return;
            const int id = m_state.items.storedRecord(row).values[fID].toInt();
            run([&] { SetGroupFromCell(m_state, id, group); });
            changed();
        };
        view->setItemDelegateForColumn(m_columns.groupColumn, new GroupColumnDelegate(state, setGroup, view));
        // A click on an already selected cell, or the platform's edit key, opens the Group editor.
        view->setEditTriggers(view->editTriggers() | QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    }
}

ItemCommandsController::~ItemCommandsController() = default;

bool ItemCommandsController::eventFilter(QObject *watched, QEvent *event)
{
    // Only Delete with no modifier is taken; returning true stops the view from handling the key
    // itself.
    if (watched == m_view && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete
        && static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier) {
        deleteSelected();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void ItemCommandsController::setDialogs(ICommandDialogs *dialogs)
{
    // Passing null restores the controller's own dialogs.
    m_dialogs = dialogs ? dialogs : m_ownDialogs.get();
}

// Only IoError is caught, and it ends the command early. Callers still call changed() afterwards,
// so the list refreshes after a failure too.
void ItemCommandsController::run(const std::function<void()> &command)
{
    try {
        command();
    } catch (const IoError &e) {
        m_state.prompts->showMessage(e.message());
    }
}

void ItemCommandsController::changed()
{
    emit itemsChanged();
}

void ItemCommandsController::setSelectionView(QAbstractItemView *view)
{
    m_selectionView = view;
    if (view && !view->actions().contains(m_reminderKey))
        view->addAction(m_reminderKey);
}

QAbstractItemView *ItemCommandsController::selectionView() const
{
    // m_selectionView is a QPointer, so a destroyed selection view falls back to the main view.
    return m_selectionView ? m_selectionView.data() : m_view.data();
}

QList<int> ItemCommandsController::selectedItemIds() const
{
    QAbstractItemView *view = selectionView();
    if (!view || !view->selectionModel())
        return {};
    const QModelIndexList rows = view->selectionModel()->selectedRows();
    // In the order the view shows them; each row's path is made once (a whole table may be selected).
    std::vector<std::pair<QList<int>, int>> ordered;
    ordered.reserve(size_t(rows.size()));
    for (const QModelIndex &index : rows)
        ordered.emplace_back(rowPath(index), m_hooks.storedRowOf ? m_hooks.storedRowOf(index) : GroupRow);
    std::sort(ordered.begin(), ordered.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<int> ids;
    ids.reserve(rows.size());
    for (const auto &[path, row] : ordered)
        ids << (row >= 0 && row < m_state.items.storedCount() ? m_state.items.storedRecord(row).values[fID].toInt() : GroupRow);
    return ids;
}

int ItemCommandsController::focusedStoredRow() const
{
    QAbstractItemView *view = selectionView();
    if (!view || !m_hooks.storedRowOf)
        return -1;
    const QModelIndex focused = view->currentIndex();
    return focused.isValid() ? m_hooks.storedRowOf(focused) : -1;
}

const ItemRecord *ItemCommandsController::focusedRecord() const
{
    const int row = focusedStoredRow();
    // A stale or negative row gives no record instead of an out-of-range lookup.
    return row >= 0 && row < m_state.items.storedCount() ? &m_state.items.storedRecord(row) : nullptr;
}

void ItemCommandsController::deleteSelected()
{
    const QList<int> ids = selectedItemIds();
    if (ids.isEmpty())
        return;
    // An open edit is ended unsaved before any record is removed.
    dropEditing();
    const int before = m_state.items.storedCount();
    DeleteOutcome outcome;
    run([&] {
        outcome = DeleteSelectedItems(m_state, ids, [this] {
            if (m_hooks.resetPreview)
                m_hooks.resetPreview();
        });
    });
    // An unchanged count means nothing was deleted.
    if (m_state.items.storedCount() == before) {
        // Only protected and group rows were selected: they are deselected and stay.
        if ((outcome.confirmed || outcome.refused) && selectionView())
            selectionView()->selectionModel()->clearSelection();
        return;
    }
    // After a deletion the first record gets focus; when the list is empty, the preview is reset
    // instead.
    if (!m_state.items.isEmpty() && m_hooks.focusFirstRecord)
        m_hooks.focusFirstRecord();
    else if (m_hooks.resetPreview)
        m_hooks.resetPreview();
    changed();
}

void ItemCommandsController::saveAs()
{
    const ItemRecord *focused = focusedRecord();
    if (!focused)
        return;
    // SaveItemAs works on a copy of the record, which stays valid whatever happens to the stored
    // table while its dialogs are open.
    const ItemRecord item = *focused;
    run([&] { SaveItemAs(m_state, *m_dialogs, item); });
}

void ItemCommandsController::editOpenContent()
{
    // Clicking the checkable button toggles it and runs editOpenToggled, so the menu entry and the
    // button share one path.
    m_editOpenButton->click();
}

void ItemCommandsController::editOpenToggled(bool down)
{
    if (!down) {
        finishEditing();
        return;
    }
    const ItemRecord *focused = focusedRecord();
    const int kind = focused ? focused->values[fContentType].toInt() : -1;
    // HTML items can be neither edited nor opened, so the button springs back at once.
    if (!focused || kind == ContentKind::Html) {
        m_editOpenButton->setChecked(false);
        return;
    }
    if (m_hooks.showPreview)
        m_hooks.showPreview(true);
    // showPreview may change the view, so the focused record is looked up again rather than
    // reused.
    focused = focusedRecord();
    if (!focused) {
        m_editOpenButton->setChecked(false);
        return;
    }
    const ItemRecord item = *focused;
    // Plain and rich text are edited in place; any other kind is opened outside, and the button is
    // released right away.
    if (kind == ContentKind::Text || kind == ContentKind::RichText) {
        startEditing(item);
        return;
    }
    if (m_launcher)
        run([&] { OpenItemOutside(m_state, *m_launcher, item); });
    m_editOpenButton->setChecked(false);
}

void ItemCommandsController::startEditing(const ItemRecord &item)
{
    if (!m_viewer) {
        m_editOpenButton->setChecked(false);
        return;
    }
    m_editingId = item.values[fID].toInt();
    m_editingRich = item.values[fContentType].toInt() == ContentKind::RichText;
    // Only the item's own text is edited: not a folder listing or a page the preview shows for its caption.
    const QString content = item.values[fTheContent].toString();
    // Rich text is stored as RTF text and is read into the viewer's document.
    if (m_editingRich)
        RtfReader().read(content.toUtf8(), *m_viewer->document());
    else
        m_viewer->setPlainText(content);
    // Only changes typed after this point count as modified when the edit is finished.
    m_viewer->document()->setModified(false);
    if (auto *stack = qobject_cast<QStackedWidget *>(m_viewer->parentWidget()))
        stack->setCurrentWidget(m_viewer);
    m_viewer->setReadOnly(false);
    m_viewer->setFocus();
    m_state.prompts->setStatusText(Translate(m_state, QStringLiteral("Press the button again when done, to save the changes")));
}

void ItemCommandsController::finishEditing()
{
    const int id = m_editingId;
    // The ID is cleared first, so a second call finds no open edit. A read-only viewer means
    // dropEditing already ended this edit.
    m_editingId = -1;
    if (id < 0 || !m_viewer || m_viewer->isReadOnly())
        return;
    m_viewer->setReadOnly(true);
    m_state.prompts->setStatusText(QString());
    QTextDocument *document = m_viewer->document();
    saveEdit(id, m_editingRich, m_viewer->toPlainText(), m_editingRich ? RtfWriter::write(*document) : QByteArray(),
             document->isModified());
}

void ItemCommandsController::saveEdit(int id, bool rich, const QString &text, const QByteArray &rtf, bool modified)
{
    // The edit is saved by ID because the item's row may have moved; an item deleted meanwhile is
    // skipped.
    const int row = m_state.items.storedRowOfId(id);
    if (row < 0)
        return;
    // An empty result saves nothing and emits no change. The preview is shown again in every case.
    const std::optional<EditedItem> edited =
        rich ? FinishRichTextEdit(rtf, modified) : FinishPlainTextEdit(m_state.items.storedRecord(row), text);
    if (edited) {
        run([&] { ApplyEditedItem(m_state, id, *edited); });
        changed();
    }
    if (m_hooks.showPreview)
        m_hooks.showPreview(true);
}

void ItemCommandsController::dropEditing()
{
    // setChecked does not emit clicked, so releasing the button here skips finishEditing, and the
    // edit is not saved.
    if (m_editOpenButton->isChecked())
        m_editOpenButton->setChecked(false);
    if (m_editingId < 0)
        return;
    if (m_viewer) {
        QTextDocument *document = m_viewer->document();
        // A snapshot of the ended edit and the time it ended is kept, so that doubleClicked can
        // still save it.
        m_endedEdit = EndedEdit{m_editingId, m_editingRich, m_viewer->toPlainText(),
                                m_editingRich ? RtfWriter::write(*document) : QByteArray(), document->isModified(), {}};
        m_endedEdit.since.start();
        m_viewer->setReadOnly(true);
    }
    m_editingId = -1;
    // The next click rebuilds the preview from the stored item.
    if (m_hooks.forgetPreviewedRow)
        m_hooks.forgetPreviewedRow();
    m_state.prompts->setStatusText(QString());
}

void ItemCommandsController::focusedRowChanged()
{
    dropEditing();
    const ItemRecord *focused = focusedRecord();
    m_editOpenButton->setEnabled(!focused || focused->values[fContentType].toInt() != ContentKind::Html);
}

void ItemCommandsController::doubleClicked()
{
    // Only double-click option 1 acts on a double-click.
    if (!m_state.settings || Read(m_state.store(), Keys::DoubleClickOption) != 1)
        return;
    // The press of this double-click ended an edit of the same item: the double-click saves it.
    const ItemRecord *focused = focusedRecord();
    // The ended edit is taken and cleared, so at most one double-click can use it.
    const EndedEdit ended = std::exchange(m_endedEdit, EndedEdit());
    // It must be the same item, within twice the double-click interval: with a 400 ms interval,
    // under 800 ms.
    if (focused && ended.id == focused->values[fID].toInt() && ended.since.isValid()
        && ended.since.elapsed() < 2 * QApplication::doubleClickInterval()) {
        saveEdit(ended.id, ended.rich, ended.text, ended.rtf, ended.modified);
        return;
    }
    // Otherwise a double-click acts like pressing the Edit/Open button.
    m_editOpenButton->click();
}

void ItemCommandsController::cellClicked(const QModelIndex &index)
{
    const int row = m_hooks.storedRowOf ? m_hooks.storedRowOf(index) : -1;
    if (row < 0)
        return;
    const int id = m_state.items.storedRecord(row).values[fID].toInt();
    // A favorite toggles at once, while the protected toggle is deferred to the event loop.
    if (index.column() == m_columns.favoriteColumn) {
        run([&] { ToggleFavorite(m_state, id); });
        changed();
    } else if (index.column() == m_columns.protectedColumn) {
        // After the click has been handled, as a posted message would be.
        QTimer::singleShot(0, this, [this, id] {
            run([&] { ToggleProtected(m_state, id); });
            changed();
        });
    }
}

bool ItemCommandsController::prepareMenu()
{
    const QList<int> ids = selectedItemIds();
    if (ids.isEmpty())
        return false;
    ItemMenuSelection selection;
    selection.selectedRows = int(ids.size());
    selection.anyGroupRow = ids.contains(GroupRow);
    for (const int id : ids) {
        const ItemRecord *item = m_state.items.record(id);
        // IDs that record() does not find are counted in neither total.
        if (!item)
            continue;
        if (item->values[fProtected].toBool())
            ++selection.protectedItems;
        else
            ++selection.unprotectedItems;
    }
    selection.facebookUnavailable = m_facebook->unavailableReason();
    // single is set only for exactly one selected ID, and stays null when that ID has no record.
    if (ids.size() == 1)
        selection.single = m_state.items.record(ids.first());
    QList<ItemVersion> versions;
    QIcon icon;
    if (selection.single) {
        versions = ItemVersionsOf(m_state, *selection.single);
        icon = m_state.itemIcons.icon(selection.single->values[fContentType].toInt());
    }
    m_menu->prepare(selection, KnownGroups(m_state), versions, icon);
    return true;
}

void ItemCommandsController::openItemMenu(const QPoint &globalPos)
{
    if (prepareMenu())
        m_menu->popup(globalPos);
}

void ItemCommandsController::setGroupOfSelection(const QString &group, bool newGroup)
{
    const QList<int> ids = selectedItemIds();
    // A selection that includes a group row cannot be put into a group.
    if (ids.isEmpty() || ids.contains(GroupRow))
        return;
    run([&] { SetGroupOfItems(m_state, ids, group, newGroup); });
    changed();
}

void ItemCommandsController::newGroup()
{
    QString name;
    // A cancelled box leaves the groups unchanged.
    if (!m_dialogs->askText(Translate(m_state, QStringLiteral("Group name")) + QLatin1Char(':'), name))
        return;
    setGroupOfSelection(name, true);
}

void ItemCommandsController::protectSelection(bool isProtected)
{
    const QList<int> ids = selectedItemIds();
    if (ids.isEmpty() || ids.contains(GroupRow))
        return;
    run([&] { SetItemsProtected(m_state, ids, isProtected); });
    changed();
}

void ItemCommandsController::toggleReminderOfFocused()
{
    const ItemRecord *focused = focusedRecord();
    if (!focused || !m_hooks.toggleReminder)
        return;
    // By ID, after the menu or key event is done: the reminder dialog is modal.
    const int id = focused->values[fID].toInt();
    // The timer waits until the menu or key event is done. The contains() check skips an item that
    // was deleted before the timer fired.
    QTimer::singleShot(0, this, [this, id] {
        if (m_state.items.contains(id))
            m_hooks.toggleReminder(id);
    });
}

void ItemCommandsController::openVersion(const ItemVersion &version)
{
    if (m_launcher)
        run([&] { OpenItemVersion(m_state, *m_launcher, version); });
}

void ItemCommandsController::setHttpClient(IHttpClient *http)
{
    // The old sharing object is deleted and a new one is built for the given client; null is also
    // passed on.
    delete m_facebook;
    m_facebook = new FacebookSharing(m_state, http, qobject_cast<QWidget *>(parent()));
    // The preview follows a post, as after any command.
    m_facebook->posted = [this] {
        if (m_hooks.showPreview)
            m_hooks.showPreview(true);
    };
}

void ItemCommandsController::shareOnFacebook()
{
    const QList<int> ids = selectedItemIds();
    // Sharing needs exactly one selected ID that still has a record.
    if (ids.size() == 1 && m_state.items.contains(ids.first()))
        m_facebook->share(ids.first());
}
