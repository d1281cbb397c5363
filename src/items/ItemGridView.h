#pragma once
#include <QTreeView>

// The table view of the item list: a tree view whose top-level rows are group rows while the list is
// grouped. A group row is drawn across the whole width, with its expand arrow and its caption; a click on
// the arrow or a double-click on the row opens or closes it.
class ItemGridView final : public QTreeView
{
    Q_OBJECT
public:
    using QTreeView::QTreeView;

    static constexpr int ArrowWidth = 20;
    // A cell editor (the group cell's) is open.
    bool editingCell() const { return state() == QAbstractItemView::EditingState; }

protected:
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    bool isGroupRow(const QModelIndex &index) const;
};
