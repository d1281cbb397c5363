#pragma once
#include <QStyledItemDelegate>

// Cells of the item grid: rows 28 pixels high, icon columns drawn as one centred icon (the kind icon at
// 24 x 24, the mark icons at 16 x 16).
class ItemGridDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int RowHeight = 28;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
