/*
 * Paints the cells of the item grid. Columns that are not icon columns go straight to the standard
 * delegate. Icon columns keep the style's background, selection and focus, but lose their text and
 * decoration, and get their icon painted centred on top. Every row gets the fixed row height.
 */
#include "ItemGridDelegate.h"

#include "ItemTableModel.h"

#include <QApplication>
#include <QPainter>

void ItemGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!ItemTableModel::isIconColumn(index.column())) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The copy is filled from the model and then stripped of icon, decoration flag and text, so
    // the style draws only the cell itself. Without this the icon would appear twice: once where
    // the style puts it and once centred.
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QIcon icon = cell.icon;
    cell.icon = QIcon();
    cell.features &= ~QStyleOptionViewItem::HasDecoration;
    cell.text.clear();
    // Background, selection and focus as every other cell, then the icon on top.
    QStyle *style = cell.widget ? cell.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);
    if (icon.isNull())
        return;
    const int side = index.column() == ItemTableModel::ColContentType ? 24 : 16;
    QRect target(0, 0, side, side);
    target.moveCenter(option.rect.center());
    const QIcon::Mode mode = (option.state & QStyle::State_Enabled) ? QIcon::Normal : QIcon::Disabled;
    icon.paint(painter, target, Qt::AlignCenter, mode);
}

QSize ItemGridDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Only the height is replaced, so the width still follows the standard hint for the cell's
    // content.
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(RowHeight);
    return size;
}
