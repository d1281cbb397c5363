#include "ItemGridView.h"

#include "ItemListProxy.h"

#include <QMouseEvent>
#include <QPainter>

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
    const bool selected = selectionModel() && selectionModel()->isSelected(index);
    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    painter->fillRect(row, selected ? option.palette.brush(group, QPalette::Highlight)
                                    : option.palette.brush(group, QPalette::AlternateBase));

    QStyleOption arrow;
    arrow.rect = QRect(row.left(), row.top(), ArrowWidth, row.height());
    arrow.palette = option.palette;
    arrow.state = QStyle::State_Children | QStyle::State_Item;
    if (isExpanded(index.siblingAtColumn(0)))
        arrow.state |= QStyle::State_Open;
    style()->drawPrimitive(QStyle::PE_IndicatorBranch, &arrow, painter, this);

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
    if (isGroupRow(index) && event->button() == Qt::LeftButton) {
        setExpanded(index.siblingAtColumn(0), !isExpanded(index.siblingAtColumn(0)));
        event->accept();
        return;
    }
    QTreeView::mouseDoubleClickEvent(event);
}
