/*
 * Builds the item list widget: an item model, the ItemListProxy that filters, orders and groups
 * it, and two views over that one proxy, a grid with a footer and a card list, stacked so that
 * only one shows. Filter, sort, grouping and layout requests go to the proxy, and most of them
 * reset it; proxyAboutToReset and proxyReset bracket each reset to save the focused item and the
 * open groups and then put them back. Signals from the hidden view are dropped, so listeners only
 * hear from the view on screen. Two labels laid over the stack report an empty repository or a
 * filter that matches nothing, and an hourly timer lets the proxy regroup when the day changes.
 */
#include "ItemListView.h"

#include "ColumnFilterPopup.h"
#include "ItemCardDelegate.h"
#include "ItemColumnFilters.h"
#include "ItemGridColumns.h"
#include "ItemGridDelegate.h"
#include "ItemGridView.h"
#include "ItemHeaderMenu.h"
#include "ItemListFooter.h"
#include "ItemListProxy.h"
#include "ItemTableModel.h"
#include "LikePattern.h"
#include "core/Errors.h"
#include "core/SharedState.h"
#include "core/settings/Translation.h"
#include "core/text/DateTimeFormat.h"

#include <QDateTime>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int DayChangeInterval = 3600000; // an hour

// Turns a model column into its field name by looking up the column's field in the ItemFieldDefs
// table; the layout stores fields, not columns.
QString fieldName(int column)
{
    return ItemFieldDefs()[size_t(ItemTableModel::fieldOf(column))].name;
}

// The designed summaries: the count under Caption, the sum of the sizes under Size (KB).
const QVector<DataLayout::Summary> DesignedSummaries = {
    {QStringLiteral("Caption"), QStringLiteral("count"), QStringLiteral(",0 Items")},
    {QStringLiteral("ItemSize"), QStringLiteral("sum"), QStringLiteral(",0.00")},
};
}

ItemListView::ItemListView(SharedState &state, QWidget *parent) : QWidget(parent), m_state(state)
{
    // The proxy is built on the model and gets the shared clock before any view is attached, so
    // the relative days of Last Used count from the program's own time.
    m_model = new ItemTableModel(state, this);
    m_proxy = new ItemListProxy(*m_model, this);
    m_proxy->setClock([this] { return m_state.now(); }, QLocale().firstDayOfWeek());

    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("m_stack"));
    auto *tablePage = new QWidget(m_stack);
    auto *tableLayout = new QVBoxLayout(tablePage);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    tableLayout->setSpacing(0);

    auto *grid = new ItemGridView(tablePage);
    m_grid = grid;
    m_grid->setObjectName(QStringLiteral("m_grid"));
    // The model is set before setUpView, because setModel gives the view a new selection model and
    // setUpView connects to the one the view has at that moment.
    m_grid->setModel(m_proxy);
    m_grid->setItemDelegate(new ItemGridDelegate(m_grid));
    // Group rows draw their own arrow (ItemGridView); items are not indented under them.
    m_grid->setRootIsDecorated(false);
    m_grid->setIndentation(0);
    m_grid->setItemsExpandable(true);
    m_grid->setExpandsOnDoubleClick(false);
    m_grid->setUniformRowHeights(true);
    m_grid->setAlternatingRowColors(true);
    m_grid->setAllColumnsShowFocus(true);
    m_grid->setTextElideMode(Qt::ElideRight);
    m_grid->setWordWrap(false);
    setUpView(m_grid);
    setUpColumns();
    tableLayout->addWidget(m_grid, 1);
    // The footer exists before applySummaries further down, which hands it the summaries to show.
    m_footer = new ItemListFooter(m_grid, m_proxy, tablePage);
    tableLayout->addWidget(m_footer);
    m_stack->addWidget(tablePage);

    m_cards = new QListView(m_stack);
    m_cards->setObjectName(QStringLiteral("m_cards"));
    m_cards->setModel(m_proxy);
    m_cardDelegate = new ItemCardDelegate(m_cards);
    m_cards->setItemDelegate(m_cardDelegate);
    // Cards show one column of the proxy; the card delegate draws the whole item from that index.
    m_cards->setModelColumn(ItemTableModel::ColCaption);
    m_cards->setUniformItemSizes(true);
    m_cards->setResizeMode(QListView::Adjust);
    m_cards->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_cards->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setUpView(m_cards);
    m_stack->addWidget(m_cards);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);

    m_noItemsLabel = new QLabel(QStringLiteral("There are no items in the repository"), this);
    m_noItemsLabel->setObjectName(QStringLiteral("m_noItemsLabel"));
    m_noItemsLabel->setAlignment(Qt::AlignCenter);
    m_noItemsLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_noItemsLabel->setWordWrap(true);
    QFont font = m_noItemsLabel->font();
    font.setBold(true);
    font.setPixelSize(27);
    m_noItemsLabel->setFont(font);
    QPalette palette = m_noItemsLabel->palette();
    palette.setColor(QPalette::WindowText, QColor(0x7d, 0x93, 0xb2));
    m_noItemsLabel->setPalette(palette);

    m_noMatchLabel = new QLabel(QStringLiteral("No items match"), this);
    m_noMatchLabel->setObjectName(QStringLiteral("m_noMatchLabel"));
    m_noMatchLabel->setAlignment(Qt::AlignCenter);
    m_noMatchLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_noMatchLabel->setWordWrap(true);
    font.setPixelSize(18);
    m_noMatchLabel->setFont(font);
    m_noMatchLabel->setPalette(palette);
    m_noMatchLabel->hide();

    connect(m_model, &QAbstractItemModel::modelReset, this, &ItemListView::UpdateNoItemsLabel);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &ItemListView::UpdateNoItemsLabel);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &ItemListView::UpdateNoItemsLabel);
    // Called once here so the labels match the repository as it is when the widget opens, before
    // any insert or reset signal has arrived.
    UpdateNoItemsLabel();
    // These two connections bracket every reset of the proxy, so the focused item and the open
    // groups carry over a new filter, order or grouping.
    connect(m_proxy, &QAbstractItemModel::modelAboutToBeReset, this, &ItemListView::proxyAboutToReset);
    connect(m_proxy, &QAbstractItemModel::modelReset, this, &ItemListView::proxyReset);
    connect(m_proxy, &QAbstractItemModel::rowsInserted, this, &ItemListView::updateNoMatchLabel);
    connect(m_proxy, &QAbstractItemModel::rowsRemoved, this, &ItemListView::updateNoMatchLabel);

    const ItemTable &table = state.items;
    // During a bulk update painting is switched off for the stack and the grid, so each row
    // changed on the way does not repaint; it comes back when the table signals the end.
    connect(&table, &ItemTable::bulkUpdateStarted, this, [this] { m_stack->setUpdatesEnabled(false); m_grid->setUpdatesEnabled(false); });
    connect(&table, &ItemTable::bulkUpdateFinished, this, [this] { m_stack->setUpdatesEnabled(true); m_grid->setUpdatesEnabled(true); });
    connect(&table, &ItemTable::showItemRequested, this, &ItemListView::showRequestedItem);

    m_dayChangeTimer = new QTimer(this);
    m_dayChangeTimer->setObjectName(QStringLiteral("m_dayChangeTimer"));
    m_dayChangeTimer->setInterval(DayChangeInterval);
    connect(m_dayChangeTimer, &QTimer::timeout, this, &ItemListView::checkDayChange);
    m_dayChangeTimer->start();
    // Stores the day of the month that checkDayChange compares with on each tick.
    m_state.fCurrentDay = quint16(m_state.now().date().day());

    applySummaries(DesignedSummaries);
    // As designed: the newest item first (and focused by FocusFirstRecord).
    sortByColumn(ItemTableModel::ColLastUsed, Qt::DescendingOrder);
    // Captured last, after the summaries and the sort, so restoreDefaultLayout returns to exactly
    // this designed state.
    m_designedLayout = currentLayout();
}

// Settings and connections shared by the grid and the card list. Both views show the same proxy,
// so each handler first checks that its view is the one on screen and stays quiet otherwise.
void ItemListView::setUpView(QAbstractItemView *view)
{
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    view->installEventFilter(this);
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, view](const QPoint &pos) { emit contextMenuRequested(view->viewport()->mapToGlobal(pos)); });
    connect(view, &QAbstractItemView::clicked, this, [this, view](const QModelIndex &index) {
        if (view == shownView())
            emit itemClicked(index);
    });
    connect(view, &QAbstractItemView::doubleClicked, this, [this, view](const QModelIndex &index) {
        // A double click on a group row is not passed on; only item rows are opened.
        if (view == shownView() && !m_proxy->isGroupRow(index))
            emit itemDoubleClicked(index);
    });
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this, view] {
        if (view == shownView())
            emit currentItemChanged();
    });
}

void ItemListView::setUpColumns()
{
    ItemGridColumns::setUpDesigned(*m_grid);
    QHeaderView *header = m_grid->header();
    // Not sorted until the person asks: the items in stored order. A third click clears the sorting.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setSortIndicatorClearable(true);
    m_grid->setSortingEnabled(true);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this, &ItemListView::showHeaderMenu);
}

QTreeView *ItemListView::grid() const
{
    return m_grid;
}

QAbstractItemView *ItemListView::shownView() const
{
    // The stack holds the cards directly but holds the grid inside its table page, so a test on
    // the cards alone is enough to choose.
    return cardsShown() ? static_cast<QAbstractItemView *>(m_cards) : m_grid;
}

bool ItemListView::cardsShown() const
{
    return m_stack->currentWidget() == m_cards;
}

void ItemListView::UpdateNoItemsLabel()
{
    // Shown only when the repository holds no items at all; raised so it stays above the stack,
    // which is its sibling.
    m_noItemsLabel->setVisible(m_state.items.isEmpty());
    m_noItemsLabel->raise();
    updateNoMatchLabel();
}

void ItemListView::updateNoMatchLabel()
{
    const bool filtered = !m_proxy->filterPattern().isEmpty() || !m_proxy->columnFilters().isEmpty();
    // Shown only when a text or column filter is on, the repository is not empty, and the proxy
    // has no top-level rows; an empty repository is the other label's case.
    m_noMatchLabel->setVisible(filtered && !m_state.items.isEmpty() && m_proxy->rowCount() == 0);
    m_noMatchLabel->raise();
}

// --- focus and selection

void ItemListView::FocusFirstRecord()
{
    QAbstractItemView *view = shownView();
    // With no rows there is nothing to select, and the current selection is left as it is.
    if (m_proxy->rowCount() == 0)
        return;
    QItemSelectionModel *selection = view->selectionModel();
    selection->clearSelection();
    // Row 0 at the top level: when grouped this is the first group row, otherwise the first item.
    const QModelIndex first = m_proxy->index(0, ItemTableModel::ColCaption);
    selection->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->scrollTo(first);
}

void ItemListView::focusRow(int storedRow)
{
    const QModelIndex index = m_proxy->indexOfStoredRow(storedRow, ItemTableModel::ColCaption);
    if (!index.isValid())
        return;
    QAbstractItemView *view = shownView();
    // Only the grid has group rows to open; in card mode the proxy is flat and items have no
    // parent.
    if (index.parent().isValid())
        m_grid->expand(index.parent());
    view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->scrollTo(index);
}

void ItemListView::focusList()
{
    QAbstractItemView *view = shownView();
    view->setFocus(Qt::TabFocusReason);
    if (!view->currentIndex().isValid())
        FocusFirstRecord();
}

bool ItemListView::focusItemId(int id)
{
    const int storedRow = id < 0 ? -1 : m_state.items.storedRowOfId(id);
    // An ID that is unknown, or whose item the filter hides, gives false and leaves the focus
    // where it is.
    if (storedRow < 0 || !m_proxy->indexOfStoredRow(storedRow, 0).isValid())
        return false;
    focusRow(storedRow);
    return true;
}

bool ItemListView::editingInPlace() const
{
    const auto *grid = static_cast<const ItemGridView *>(m_grid);
    // m_isEditing is an optional callback, called only when one is set.
    return (shownView() == m_grid && grid->editingCell()) || (m_isEditing && m_isEditing());
}

void ItemListView::showRequestedItem(int id)
{
    // While a cell or an editor is open the request is ignored, because moving the current row
    // would take the edit away from the row being edited.
    if (editingInPlace())
        return;
    emit aboutToShowRequestedItem();
    focusItemId(id);
    emit requestedItemShown();
}

bool ItemListView::focusFirstSelectedRow()
{
    QItemSelectionModel *selection = shownView()->selectionModel();
    const QList<int> rows = selectedStoredRows();
    if (rows.isEmpty())
        return false;
    const QModelIndex first = m_proxy->indexOfStoredRow(rows.first(), ItemTableModel::ColCaption);
    // ClearAndSelect leaves only this first row selected, so the rest of the selection is dropped.
    selection->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    return true;
}

int ItemListView::currentStoredRow() const
{
    // storedRowAt returns -1 for a group row or no current index, which callers read as no item.
    return m_proxy->storedRowAt(shownView()->currentIndex());
}

int ItemListView::currentItemId() const
{
    const int row = currentStoredRow();
    // Reads the ID from the stored record's fID value; -1 when no item is current.
    return row < 0 ? -1 : m_state.items.storedRecord(row).values[fID].toInt();
}

bool ItemListView::currentIsGroupRow() const
{
    return m_proxy->isGroupRow(shownView()->currentIndex());
}

QList<int> ItemListView::selectedStoredRows() const
{
    // Rows are asked for in the Caption column, so each selected row comes back once however many
    // of its cells are selected.
    QModelIndexList indexes = shownView()->selectionModel()->selectedRows(ItemTableModel::ColCaption);
    // Display order: by group, then by row.
    std::sort(indexes.begin(), indexes.end(), [](const QModelIndex &a, const QModelIndex &b) {
        const int ga = a.parent().isValid() ? a.parent().row() : -1;
        const int gb = b.parent().isValid() ? b.parent().row() : -1;
        // Top-level indexes count as group -1, so in a flat list plain row order decides; when
        // grouped, an item in group 1 comes before any item in group 2 whatever its row.
        return ga != gb ? ga < gb : a.row() < b.row();
    });
    QList<int> rows;
    rows.reserve(indexes.size());
    for (const QModelIndex &index : indexes) {
        const int row = m_proxy->storedRowAt(index);
        // Group rows give -1 and are left out, so the list holds only items.
        if (row >= 0)
            rows.append(row);
    }
    return rows;
}

QList<int> ItemListView::selectedItemIds() const
{
    QList<int> ids;
    for (int row : selectedStoredRows())
        ids.append(m_state.items.storedRecord(row).values[fID].toInt());
    return ids;
}

// --- filter, order, groups, columns

void ItemListView::applyFilterText(const QString &typed)
{
    const QString pattern = CaptionFilterPattern(typed);
    // Typed text that gives no pattern leaves the current filter untouched; clearFilter is the way
    // to remove a filter.
    if (pattern.isEmpty())
        return;
    // Set before the call, because the proxy resets inside setFilterPattern and proxyReset reads
    // this flag on the way.
    m_focusFirstAfterReset = true;
    m_proxy->setFilterPattern(pattern);
    emit filterChanged(filterText());
}

void ItemListView::clearFilter()
{
    m_focusFirstAfterReset = true;
    m_proxy->setFilterPattern({});
    emit filterChanged({});
}

void ItemListView::applyColumnFilters(const ItemColumnFilters &filters)
{
    m_focusFirstAfterReset = true;
    m_proxy->setColumnFilters(filters);
    // Repaints the header, whose sections draw from the proxy's header data, so they show the new
    // filters at once.
    m_grid->header()->viewport()->update();
}

void ItemListView::setColumnValues(int column, const QStringList &values)
{
    // Each of these edits a copy of the current filters for one column and sends the whole set
    // back, which resets the proxy once.
    ItemColumnFilters filters = m_proxy->columnFilters();
    filters.setValues(column, values);
    applyColumnFilters(filters);
}

void ItemListView::setColumnRanges(int column, const QList<DateRange> &ranges)
{
    ItemColumnFilters filters = m_proxy->columnFilters();
    filters.setRanges(column, ranges);
    applyColumnFilters(filters);
}

void ItemListView::clearColumnFilter(int column)
{
    ItemColumnFilters filters = m_proxy->columnFilters();
    filters.clear(column);
    applyColumnFilters(filters);
}

void ItemListView::showColumnFilter(int column, const QPoint &globalPos)
{
    if (!ItemColumnFilters::isFilterable(column))
        return;
    auto *popup = new ColumnFilterPopup(*this, column, [this](const QString &t) { return Translate(m_state, t); }, this);
    popup->move(globalPos);
    popup->show();
}

QString ItemListView::filterText() const
{
    QString pattern = m_proxy->filterPattern();
    // Strips one '%' from each end, so "%abc%" gives "abc"; a lone "%" is too short for this and
    // stays as it is, while "%%" becomes empty.
    if (pattern.size() >= 2 && pattern.startsWith(QLatin1Char('%')) && pattern.endsWith(QLatin1Char('%')))
        pattern = pattern.mid(1, pattern.size() - 2);
    return pattern;
}

void ItemListView::sortByColumn(int column, Qt::SortOrder order)
{
    // The header's indicator asks the proxy to sort (QTreeView's sorting).
    m_grid->header()->setSortIndicator(column, order);
    if (m_proxy->sortColumn() != column || m_proxy->sortOrder() != order)
        m_proxy->sort(column, order);
}

void ItemListView::groupByColumn(int column)
{
    m_focusFirstAfterReset = true;
    m_proxy->setGroupColumn(column);
}

bool ItemListView::isCustomisableColumn(int column)
{
    return ItemGridColumns::isCustomisable(column);
}

void ItemListView::setColumnShown(int column, bool shown)
{
    if (!isCustomisableColumn(column))
        return;
    QHeaderView *header = m_grid->header();
    // The table always keeps one column.
    if (!shown && header->count() - header->hiddenSectionCount() <= 1)
        return;
    m_grid->setColumnHidden(column, !shown);
}

void ItemListView::expandAllGroups()
{
    // Depth 0 is the top level, which holds the group rows, so every group opens while items stay
    // as they are.
    m_grid->expandToDepth(0);
}

void ItemListView::collapseAllGroups()
{
    m_grid->collapseAll();
}

void ItemListView::showHeaderMenu(const QPoint &pos)
{
    // A point outside every section gives -1, and that column is passed on to the menu as it is.
    const int column = m_grid->header()->logicalIndexAt(pos);
    QMenu *menu = CreateItemHeaderMenu(*this, column, [this](const QString &t) { return Translate(m_state, t); }, this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(m_grid->header()->mapToGlobal(pos));
}

// Around a reset of the proxy (a new filter, order or grouping, the day change, a switch of view): the
// focused item and the open groups stay, unless the change asks for the first row.
void ItemListView::proxyAboutToReset()
{
    // A value already set, as setCardsShown sets it, is kept; otherwise the current item's ID is
    // remembered here.
    if (m_focusAfterReset < 0)
        m_focusAfterReset = currentItemId();
    m_groupColumnBeforeReset = m_proxy->groupColumn();
    m_openGroups.clear();
    // Open groups are stored by key, not by row number, because a reset can renumber or remove
    // groups.
    for (int g = 0; g < m_proxy->groupCount(); ++g)
        if (m_grid->isExpanded(m_proxy->index(g, 0)))
            m_openGroups.append(m_proxy->groupKey(g));
}

void ItemListView::proxyReset()
{
    const int id = std::exchange(m_focusAfterReset, -1);
    const bool first = std::exchange(m_focusFirstAfterReset, false);
    // Open groups come back only when the grouping column is unchanged and the change did not ask
    // for the first row; with a new column the old keys mean nothing.
    if (m_proxy->groupColumn() == m_groupColumnBeforeReset && !first)
        for (const GroupKey &key : std::as_const(m_openGroups)) {
            const int g = m_proxy->groupOfKey(key);
            if (g >= 0)
                m_grid->expand(m_proxy->index(g, 0));
        }
    m_openGroups.clear();
    // When the remembered item is gone, for instance hidden by a new filter, or the change asked
    // for the first row, the first row is focused instead.
    if (first || !focusItemId(id))
        FocusFirstRecord();
    updateNoMatchLabel();
    // Nothing left to focus: whatever was previewed goes.
    if (m_proxy->rowCount() == 0)
        emit currentItemChanged();
}

// --- cards

void ItemListView::setCardsShown(bool cards)
{
    if (cards == cardsShown())
        return;
    // Taken before the switch, while the old view still holds the current index.
    const int id = currentItemId();
    const bool hadFocus = shownView()->hasFocus();
    m_stack->setCurrentWidget(cards ? static_cast<QWidget *>(m_cards) : m_grid->parentWidget());
    m_focusAfterReset = id;
    // setFlat resets the proxy only when it is grouped, and proxyReset then focuses the item and
    // sets m_focusAfterReset back to -1.
    m_proxy->setFlat(cards);
    // Without grouping the proxy did not reset: the item is focused here.
    if (m_focusAfterReset >= 0 || shownView()->currentIndex().isValid() == false) {
        m_focusAfterReset = -1;
        if (!focusItemId(id))
            FocusFirstRecord();
    }
    if (hadFocus || cards)
        shownView()->setFocus();
    // The cards have no header, so the labels' area changes with the view.
    placeNoItemsLabel();
    emit cardsShownChanged(cards);
    emit currentItemChanged();
}

// --- layout

DataLayout ItemListView::currentLayout() const
{
    DataLayout layout;
    layout.columns = ItemGridColumns::capture(*m_grid);
    // Stored order (-1) is saved as no sort field, and ungrouped as an empty grouping.
    if (m_proxy->sortColumn() >= 0) {
        layout.sortField = fieldName(m_proxy->sortColumn());
        layout.sortDescending = m_proxy->sortOrder() == Qt::DescendingOrder;
    }
    if (m_proxy->groupColumn() >= 0)
        layout.grouping.append(fieldName(m_proxy->groupColumn()));
    if (!m_proxy->filterPattern().isEmpty()) {
        layout.filterField = QStringLiteral("Caption");
        // The raw pattern, '%' signs included, so applyLayout can pass it back to the proxy
        // unchanged.
        layout.filterLike = m_proxy->filterPattern();
    }
    const ItemColumnFilters &filters = m_proxy->columnFilters();
    for (int c : filters.columns()) {
        DataLayout::ColumnFilter f;
        f.field = fieldName(c);
        f.values = filters.values(c);
        for (DateRange r : filters.ranges(c))
            f.ranges.append(DateRanges::key(r));
        layout.columnFilters.append(f);
    }
    layout.summaries = m_summaries;
    return layout;
}

void ItemListView::applyLayout(const DataLayout &layout)
{
    ItemGridColumns::apply(*m_grid, layout.columns);
    QHeaderView *header = m_grid->header();
    const int sortColumn = layout.sortField.isEmpty() ? -1 : ItemTableModel::columnOfField(layout.sortField);
    const Qt::SortOrder order = layout.sortDescending ? Qt::DescendingOrder : Qt::AscendingOrder;
    const int groupColumn = layout.grouping.isEmpty() ? -1 : ItemTableModel::columnOfField(layout.grouping.first());
    // Only the Caption filter is known; its pattern is taken as it stands.
    const QString filter = layout.filterField == QLatin1String("Caption") ? layout.filterLike : QString();
    // Column filters on columns that offer one; unknown fields and ranges are passed over.
    ItemColumnFilters filters;
    for (const DataLayout::ColumnFilter &f : layout.columnFilters) {
        const int c = ItemTableModel::columnOfField(f.field);
        if (!ItemColumnFilters::isFilterable(c))
            continue;
        if (ItemColumnFilters::isDateColumn(c)) {
            QList<DateRange> ranges;
            for (const QString &key : f.ranges)
                if (const std::optional<DateRange> r = DateRanges::fromKey(key))
                    ranges.append(*r);
            filters.setRanges(c, ranges);
        } else {
            filters.setValues(c, f.values);
        }
    }
    // Signals are blocked so the new indicator does not sort the proxy on its own; setArrangement
    // applies sort, filters and grouping together in one reset.
    header->blockSignals(true);
    header->setSortIndicator(sortColumn, order);
    header->blockSignals(false);
    header->viewport()->update();
    m_focusFirstAfterReset = true;
    m_proxy->setArrangement(filter, sortColumn, order, groupColumn, filters);
    applySummaries(layout.summaries);
    emit filterChanged(filterText());
}

void ItemListView::applySummaries(const QVector<DataLayout::Summary> &summaries)
{
    m_summaries.clear();
    QVector<ItemListFooter::Summary> shown;
    for (const DataLayout::Summary &s : summaries) {
        const int c = ItemTableModel::columnOfField(s.field);
        const bool count = s.kind == QLatin1String("count");
        // Only a count or a sum on a known field is kept; any other kind, or a field with no
        // column, is left out of both the saved list and the footer.
        if (c < 0 || (!count && s.kind != QLatin1String("sum")))
            continue;
        m_summaries.append(s);
        shown.append({c, count ? ItemListFooter::Summary::Kind::Count : ItemListFooter::Summary::Kind::Sum,
                      Translate(m_state, s.format)});
    }
    m_footer->setSummaries(shown);
}

void ItemListView::restoreSavedLayout()
{
    const QString path = DataLayoutPath(m_state.folders.settings);
    try {
        const LoadedDataLayout loaded = LoadDataLayout(path, m_state.now());
        // Only a layout that was read gets applied. A missing file or one marked Newer leaves the
        // current layout as it is, and a file set aside is reported in the status bar with its new
        // path.
        switch (loaded.outcome) {
        case LoadedDataLayout::Outcome::Loaded:
            applyLayout(loaded.layout);
            break;
        case LoadedDataLayout::Outcome::SetAside:
            m_state.prompts->setStatusText(Translate(m_state, QStringLiteral("The data layout could not be read and was kept aside as:"))
                                           + QLatin1Char(' ') + loaded.asidePath);
            break;
        case LoadedDataLayout::Outcome::Missing:
        case LoadedDataLayout::Outcome::Newer:
            break;
        }
    } catch (const IoError &e) {
        // A read failure is shown as a message and the current layout stays.
        m_state.prompts->showMessage(e.message());
    }
}

void ItemListView::saveLayout()
{
    // Any IoError from saving goes to the caller; useDefaultLayout catches it.
    SaveDataLayout(DataLayoutPath(m_state.folders.settings), currentLayout());
}

void ItemListView::restoreDefaultLayout()
{
    applyLayout(m_designedLayout);
    saveLayout();
}

void ItemListView::useDefaultLayout()
{
    try {
        restoreDefaultLayout();
        m_state.prompts->setStatusText(Translate(m_state, QStringLiteral("Data layout was saved")));
    } catch (const IoError &e) {
        m_state.prompts->showMessage(e.message());
    }
}

// --- the rest

void ItemListView::checkDayChange()
{
    const QDate today = m_state.now().date();
    // Keeps the shared day of the month current; the proxy is asked in every case and regroups
    // only when grouped by Last Used and its own day has changed.
    if (today.day() != m_state.fCurrentDay)
        m_state.fCurrentDay = quint16(today.day());
    m_proxy->refreshDay();
}

void ItemListView::retranslate()
{
    auto translate = [this](const QString &text) { return Translate(m_state, text); };
    m_proxy->setTexts(translate, translate(QStringLiteral(",0 Items")));
    m_cardDelegate->setCaptions(translate(QStringLiteral("Copied From")), translate(QStringLiteral("App Name")),
                                translate(QStringLiteral("Size (KB)")));
    // Passes a copy, because applySummaries clears m_summaries before it walks its argument; given
    // m_summaries itself it would walk an emptied list.
    applySummaries(QVector<DataLayout::Summary>(m_summaries));
    m_noItemsLabel->setText(translate(QStringLiteral("There are no items in the repository")));
    m_noMatchLabel->setText(translate(QStringLiteral("No items match")));
}

void ItemListView::setLastUsedFormat(const QString &dateFormat, const QString &timeFormat)
{
    const QString format = ToQtDateTimeFormat(dateFormat + QLatin1Char(' ') + timeFormat);
    m_model->setDateTimeFormat(format);
    // The designed 110 pixels are a minimum: a longer format or a larger font must not cut the date.
    const QString widest = QDateTime(QDate(2026, 12, 28), QTime(23, 59, 59)).toString(format);
    const int needed = m_grid->fontMetrics().horizontalAdvance(widest) + 16;
    m_grid->header()->resizeSection(ItemTableModel::ColLastUsed, qMax(110, needed));
}

bool ItemListView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == m_grid || watched == m_cards)) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // A letter, digit or sign typed in the list starts a search: it goes to the filter box. A blank
        // keeps its meaning in the view (it selects).
        const QString text = key->text();
        // Shift is allowed here, so capitals and shifted signs start a search too.
        if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) && !text.isEmpty()
            && text.front().isPrint() && !text.front().isSpace()) {
            emit typedInList(text);
            return true;
        }
        // Keys with any modifier other than the keypad one keep their usual meaning in the view.
        if (key->modifiers() & ~Qt::KeypadModifier)
            return QWidget::eventFilter(watched, event);
        switch (key->key()) {
        case Qt::Key_Escape:
            emit escapePressed();
            return true;
        case Qt::Key_Delete:
            emit deleteRequested();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!currentIsGroupRow()) {
                emit copyRequested();
                return true;
            }
            // Enter on a group row opens or closes it.
            m_grid->setExpanded(m_grid->currentIndex().siblingAtColumn(0), !m_grid->isExpanded(m_grid->currentIndex().siblingAtColumn(0)));
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ItemListView::placeNoItemsLabel()
{
    // The label covers the rows' area below the header, centred there.
    QRect area = m_stack->geometry();
    if (!cardsShown())
        area.setTop(area.top() + m_grid->header()->height());
    // Both labels share this rectangle, inset 16 pixels at the sides and 8 at the top and bottom.
    m_noItemsLabel->setGeometry(area.adjusted(16, 8, -16, -8));
    m_noMatchLabel->setGeometry(area.adjusted(16, 8, -16, -8));
}

void ItemListView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The labels are not in a layout, so they are placed by hand whenever the widget's size
    // changes.
    placeNoItemsLabel();
}
