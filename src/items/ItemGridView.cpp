/*
 * Speeds up a tree view of a long flat item list and draws the group rows of a grouped one. An
 * insert into a long top-level list passes over the tree view's immediate relayout and starts a
 * single-shot timer, whose timeout only schedules the delayed layout. Each full layout records the
 * height of row 0, which visualRect and scrollTo then use to place a cell by its row number
 * instead of searching for it. Group rows are painted across the viewport and open or close on a
 * click on the arrow or on a double-click. setDeferredLayout replaces the thresholds that both the
 * deferral and the placement by number read.
 */
#include "ItemGridView.h"

#include "ItemListProxy.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QPainter>

ItemGridView::ItemGridView(QWidget *parent) : QTreeView(parent)
{
    m_deferredLayout.setSingleShot(true);
    m_deferredLayout.setInterval(DeferredLayoutDelayMs);
    connect(&m_deferredLayout, &QTimer::timeout, this, &ItemGridView::layOutDeferredRows);
}

void ItemGridView::setDeferredLayout(int fromRows, int delayMs, int limitMs)
{
    m_deferFromRows = fromRows;
    m_deferredLayout.setInterval(delayMs);
    m_deferLimitMs = limitMs;
}

void ItemGridView::rowsInserted(const QModelIndex &parent, int start, int end)
{
    // Only top-level item rows (no group rows, so nothing is nested) of a long list that has been laid out.
    const int before = model() ? model()->rowCount() - (end - start + 1) : 0;
    // The count is taken before the insert. Inserting rows 5000 to 5002 leaves 5003 rows, so
    // before is 5000 and, with the default threshold of 5000, the layout waits. With 4999 rows
    // before, the tree view lays out at once.
    if (parent.isValid() || before < m_deferFromRows || isGroupRow(model()->index(start, 0))) {
        QTreeView::rowsInserted(parent, start, end);
        return;
    }
    // Calls the item view's handler directly and passes over the tree view's, so the rows already
    // laid out stay as they are until the deferred layout.
    QAbstractItemView::rowsInserted(parent, start, end);
    // The clock starts only with the first insert of a burst, when no timer is pending. With a
    // delay of 2000 and a limit of 10000, inserts every second keep restarting the timer for 10
    // seconds. After that the timer is left to fire, at most 2 seconds later.
    if (!m_deferredLayout.isActive())
        m_deferredSince.start();
    // Restarted by each insert while inserts come, but never put off past the limit.
    if (m_deferredSince.elapsed() < m_deferLimitMs)
        m_deferredLayout.start();
    viewport()->update();
}

void ItemGridView::layOutDeferredRows()
{
    // Runs at the next pass of the event loop while the view is shown, or else when it is next needed.
    scheduleDelayedItemsLayout();
}

void ItemGridView::doItemsLayout()
{
    // The height is read after the base layout so that it matches that layout. A missing or empty
    // model leaves 0, which makes placedByNumber refuse every index.
    QTreeView::doItemsLayout();
    // The height the layout gives every row when rows are uniform.
    m_rowHeight = model() && model()->rowCount() > 0 ? indexRowSizeHint(model()->index(0, 0)) : 0;
}

// Each condition keeps the arithmetic exact. The index must be a shown top-level item row of this
// model, the rows must be uniform and measured, and the list must be at least as long as the
// deferral threshold.
bool ItemGridView::placedByNumber(const QModelIndex &index) const
{
    // A short list keeps the tree view's own search, which is cheap there.
    return m_rowHeight > 0 && uniformRowHeights() && index.isValid() && index.model() == model() && !index.parent().isValid()
           && model()->rowCount() >= m_deferFromRows && !isColumnHidden(index.column()) && !isGroupRow(index);
}

QRect ItemGridView::visualRect(const QModelIndex &index) const
{
    if (!placedByNumber(index))
        return QTreeView::visualRect(index);
    // Items are not indented (no root decoration, no indentation), so a cell is its column's width.
    const int top = verticalScrollMode() == ScrollPerPixel ? index.row() * m_rowHeight - verticalScrollBar()->value()
                                                           : (index.row() - verticalScrollBar()->value()) * m_rowHeight;
    // The top above treats a per-pixel scroll value as pixels and a per-item value as a row
    // number. Row 100 at height 28 sits at 2800 - 2000 = 800 with a value of 2000, or at (100 -
    // 90) × 28 = 280 with a value of 90.
    return QRect(columnViewportPosition(index.column()), top, columnWidth(index.column()), m_rowHeight);
}

void ItemGridView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    // Only EnsureVisible is computed here; other hints, such as positioning at the top or centre,
    // are left to the tree view.
    if (hint != EnsureVisible || !placedByNumber(index)) {
        QTreeView::scrollTo(index, hint);
        return;
    }
    QScrollBar *vertical = verticalScrollBar();
    const int viewportHeight = viewport()->height();
    if (verticalScrollMode() == ScrollPerPixel) {
        // The row is scrolled just far enough for its top or bottom edge to meet the viewport's.
        // With row 50 at height 28, y is 1400; with a viewport of 560 and a value of 600, 1428 >
        // 1160, so the value becomes 868.
        const int y = index.row() * m_rowHeight;
        if (y < vertical->value())
            vertical->setValue(y);
        else if (y + m_rowHeight > vertical->value() + viewportHeight)
            vertical->setValue(y + m_rowHeight - viewportHeight);
    } else {
        // Counts whole rows, at least one. A viewport of 560 at 28 shows 20 rows; row 50 with a
        // value of 20 is past 39, so the value becomes 31 and row 50 is the last row shown.
        const int shownRows = std::max(1, viewportHeight / m_rowHeight);
        if (index.row() < vertical->value())
            vertical->setValue(index.row());
        else if (index.row() >= vertical->value() + shownRows)
            vertical->setValue(index.row() - shownRows + 1);
    }
    // Across, as the tree view does: the cell's column comes into sight.
    const int viewportWidth = viewport()->width();
    const int offset = header()->offset();
    const int position = header()->sectionPosition(index.column());
    const int width = header()->sectionSize(index.column());
    // A column left of the view, or wider than the viewport, is aligned to the left edge; one that
    // runs past the right edge is aligned to the right edge.
    if (position - offset < 0 || width > viewportWidth)
        horizontalScrollBar()->setValue(position);
    else if (position - offset + width > viewportWidth)
        horizontalScrollBar()->setValue(position - viewportWidth + width);
}

bool ItemGridView::isGroupRow(const QModelIndex &index) const
{
    return index.isValid() && index.data(ItemListProxy::IsGroupRole).toBool();
}

void ItemGridView::drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!isGroupRow(index)) {
        QTreeView::drawRow(painter, option, index);
        return;
    }
    // The whole visible width of the row, whatever the columns.
    QRect row = option.rect;
    row.setLeft(0);
    row.setRight(viewport()->width());
    QStyleOptionViewItem cell = option;
    cell.rect = row;
    // The colour group follows the view's focus, so a selected group row dims as other selected
    // rows do when the view loses focus.
    const bool selected = selectionModel() && selectionModel()->isSelected(index);
    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    painter->fillRect(row, selected ? option.palette.brush(group, QPalette::Highlight)
                                    : option.palette.brush(group, QPalette::AlternateBase));

    // The style's branch indicator draws the arrow in the first ArrowWidth pixels. This is the
    // same strip that mousePressEvent tests, so the arrow drawn and the area that reacts stay in
    // step.
    QStyleOption arrow;
    arrow.rect = QRect(row.left(), row.top(), ArrowWidth, row.height());
    arrow.palette = option.palette;
    arrow.state = QStyle::State_Children | QStyle::State_Item;
    if (isExpanded(index.siblingAtColumn(0)))
        arrow.state |= QStyle::State_Open;
    style()->drawPrimitive(QStyle::PE_IndicatorBranch, &arrow, painter, this);

    // The caption starts 2 pixels past the arrow and ends 4 pixels short of the right edge. An
    // icon takes 16 pixels, vertically centred, and moves the text 20 pixels on.
    QRect text = row.adjusted(ArrowWidth + 2, 0, -4, 0);
    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    if (!icon.isNull()) {
        icon.paint(painter, QRect(text.left(), text.top() + (text.height() - 16) / 2, 16, 16));
        text.setLeft(text.left() + 20);
    }
    QFont font = option.font;
    font.setBold(true);
    painter->save();
    painter->setFont(font);
    painter->setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(font).elidedText(index.data().toString(), Qt::ElideRight, text.width()));
    painter->restore();
    // The focus frame spans the whole row whenever the current index lies on this row in any
    // column, and only while the view has focus.
    if (currentIndex().isValid() && currentIndex().row() == index.row() && currentIndex().parent() == index.parent()
        && hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.rect = row;
        focus.palette = option.palette;
        focus.state = QStyle::State_HasFocus;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, this);
    }
}

void ItemGridView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // The position is in viewport coordinates, and group rows are drawn from x 0 whatever the
    // columns, so the test uses the raw x. The base handler is not called, so the press only
    // toggles the group and makes the row current.
    if (isGroupRow(index) && event->button() == Qt::LeftButton && event->position().x() < ArrowWidth) {
        setExpanded(index.siblingAtColumn(0), !isExpanded(index.siblingAtColumn(0)));
        setCurrentIndex(index);
        event->accept();
        return;
    }
    QTreeView::mousePressEvent(event);
}

void ItemGridView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // A double-click anywhere on a group row toggles it, and the base handler is not called for
    // it.
    if (isGroupRow(index) && event->button() == Qt::LeftButton) {
        setExpanded(index.siblingAtColumn(0), !isExpanded(index.siblingAtColumn(0)));
        event->accept();
        return;
    }
    QTreeView::mouseDoubleClickEvent(event);
}
