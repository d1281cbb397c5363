/*
 * Sets up the item grid's header columns, records their layout and plays a record back.
 * setUpDesigned applies a fixed table of widths and resize modes, then hides the model's hidden
 * columns. capture records every model column by field name, with its visual position, width and
 * visibility. apply plays such a record back, matching columns by field name rather than by index,
 * so records keep working if the column numbers change.
 */
#include "ItemGridColumns.h"

#include "ItemTableModel.h"

#include <QHeaderView>
#include <QTreeView>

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

// A width from a file is taken up to this many pixels.
constexpr int WidestColumn = 4000;
}

void ItemGridColumns::setUpDesigned(QTreeView &grid)
{
    QHeaderView *header = grid.header();
    header->setStretchLastSection(false);
    header->setHighlightSections(false);
    header->setSectionsMovable(true);
    // No section can be dragged narrower than 24 pixels.
    header->setMinimumSectionSize(24);
    for (const ColumnSize &c : ColumnSizes) {
        header->resizeSection(c.column, c.width);
        header->setSectionResizeMode(c.column, c.mode);
    }
    // The model's hidden columns are hidden here and are never shown again by apply.
    for (int column = 0; column < ItemTableModel::ColumnCount; ++column)
        grid.setColumnHidden(column, ItemTableModel::isHiddenColumn(column));
}

bool ItemGridColumns::isCustomisable(int column)
{
    // Only columns in range and not hidden by the model are customisable.
    return column >= 0 && column < ItemTableModel::ColumnCount && !ItemTableModel::isHiddenColumn(column);
}

QVector<DataLayout::Column> ItemGridColumns::capture(const QTreeView &grid)
{
    const QHeaderView *header = grid.header();
    QVector<DataLayout::Column> columns;
    // Every model column is recorded, hidden ones included, under its field name.
    for (int c = 0; c < ItemTableModel::ColumnCount; ++c)
        columns.append({ItemFieldDefs()[size_t(ItemTableModel::fieldOf(c))].name, header->visualIndex(c),
                        header->sectionSize(c), !header->isSectionHidden(c)});
    return columns;
}

void ItemGridColumns::apply(QTreeView &grid, const QVector<DataLayout::Column> &columns)
{
    QHeaderView *header = grid.header();
    // Placed from the first position on, each move leaves the ones placed before it where they are.
    QVector<DataLayout::Column> ordered = columns;
    // The stable sort keeps the record's order among equal positions. Saved positions 2, 0, 1 are
    // placed at 0, then 1, then 2.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const DataLayout::Column &a, const DataLayout::Column &b) { return a.position < b.position; });
    for (const DataLayout::Column &saved : std::as_const(ordered)) {
        const int c = ItemTableModel::columnOfField(saved.field);
        // A field name no longer in the model is skipped.
        if (c < 0)
            continue;
        // The position is clamped to the header: a saved 15 with 10 sections goes to 9.
        header->moveSection(header->visualIndex(c), qBound(0, saved.position, header->count() - 1));
        // Only Interactive columns take a saved width, capped at WidestColumn; widths of 0 or less
        // are ignored. Fixed and stretched columns keep their designed sizes.
        if (header->sectionResizeMode(c) == QHeaderView::Interactive && saved.width > 0)
            header->resizeSection(c, qMin(saved.width, WidestColumn));
        // Columns hidden by the model stay hidden whatever the record says.
        if (isCustomisable(c))
            grid.setColumnHidden(c, !saved.visible);
    }
    // When every section is hidden, Caption is shown so that the grid keeps at least one column.
    if (header->count() == header->hiddenSectionCount())
        grid.setColumnHidden(ItemTableModel::ColCaption, false);
}
