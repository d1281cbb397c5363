#include "ItemListView.h"

#include "ItemGridDelegate.h"
#include "ItemTableModel.h"
#include "core/SharedState.h"
#include "core/text/DateTimeFormat.h"

#include <QDateTime>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {
struct ColumnSize
{
    int column;
    int width;
    QHeaderView::ResizeMode mode;
};

// Designed widths; the fixed ones are the columns the user cannot size, Caption takes the rest.
constexpr ColumnSize ColumnSizes[] = {
    {ItemTableModel::ColContentType, 31, QHeaderView::Fixed},
    {ItemTableModel::ColProtected, 60, QHeaderView::Fixed},
    {ItemTableModel::ColCaption, 71, QHeaderView::Stretch},
    {ItemTableModel::ColCopiedFrom, 108, QHeaderView::Interactive},
    {ItemTableModel::ColApplicationName, 83, QHeaderView::Interactive},
    {ItemTableModel::ColLastUsed, 110, QHeaderView::Fixed},
    {ItemTableModel::ColGroup, 76, QHeaderView::Interactive},
    {ItemTableModel::ColItemSize, 93, QHeaderView::Fixed},
    {ItemTableModel::ColWithReminder, 68, QHeaderView::Fixed},
    {ItemTableModel::ColFavorite, 60, QHeaderView::Fixed},
};
}

ItemListView::ItemListView(SharedState &state, QWidget *parent) : QWidget(parent), m_state(state)
{
    m_model = new ItemTableModel(state, this);

    m_grid = new QTreeView(this);
    m_grid->setObjectName(QStringLiteral("m_grid"));
    m_grid->setModel(m_model);
    m_grid->setItemDelegate(new ItemGridDelegate(m_grid));
    m_grid->setRootIsDecorated(false);
    m_grid->setItemsExpandable(false);
    m_grid->setUniformRowHeights(true);
    m_grid->setAlternatingRowColors(true);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setAllColumnsShowFocus(true);
    m_grid->setTextElideMode(Qt::ElideRight);
    m_grid->setWordWrap(false);
    setUpColumns();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);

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

    connect(m_model, &QAbstractItemModel::modelReset, this, &ItemListView::UpdateNoItemsLabel);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &ItemListView::UpdateNoItemsLabel);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &ItemListView::UpdateNoItemsLabel);
    UpdateNoItemsLabel();

    const ItemTable &table = state.items;
    connect(&table, &ItemTable::bulkUpdateStarted, m_grid, [this] { m_grid->setUpdatesEnabled(false); });
    connect(&table, &ItemTable::bulkUpdateFinished, m_grid, [this] { m_grid->setUpdatesEnabled(true); });
    connect(&table, &ItemTable::showCurrentRequested, this, &ItemListView::focusRow);
}

void ItemListView::setUpColumns()
{
    QHeaderView *header = m_grid->header();
    header->setStretchLastSection(false);
    header->setHighlightSections(false);
    header->setSectionsMovable(true);
    header->setMinimumSectionSize(24);
    for (const ColumnSize &c : ColumnSizes) {
        header->resizeSection(c.column, c.width);
        header->setSectionResizeMode(c.column, c.mode);
    }
    for (int column = 0; column < ItemTableModel::ColumnCount; ++column)
        m_grid->setColumnHidden(column, ItemTableModel::isHiddenColumn(column));
}

void ItemListView::UpdateNoItemsLabel()
{
    m_noItemsLabel->setVisible(m_state.items.isEmpty());
    m_noItemsLabel->raise();
}

void ItemListView::FocusFirstRecord()
{
    if (m_model->rowCount() == 0)
        return;
    QItemSelectionModel *selection = m_grid->selectionModel();
    selection->clearSelection();
    selection->setCurrentIndex(m_model->index(0, ItemTableModel::ColCaption),
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_grid->scrollTo(m_model->index(0, ItemTableModel::ColCaption));
}

void ItemListView::focusRow(int storedRow)
{
    const QModelIndex index = m_model->index(storedRow, ItemTableModel::ColCaption);
    if (!index.isValid())
        return;
    m_grid->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_grid->scrollTo(index);
}

bool ItemListView::focusFirstSelectedRow()
{
    QItemSelectionModel *selection = m_grid->selectionModel();
    QModelIndexList rows = selection->selectedRows();
    if (rows.isEmpty())
        return false;
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    selection->setCurrentIndex(rows.first(), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    return true;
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

void ItemListView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The label covers the rows' area below the header, centred there.
    QRect area = m_grid->geometry();
    area.setTop(area.top() + m_grid->header()->height());
    m_noItemsLabel->setGeometry(area.adjusted(16, 8, -16, -8));
}
