#pragma once
#include <QElapsedTimer>
#include <QTimer>
#include <QTreeView>

// The table view of the item list: a tree view whose top-level rows are group rows while the list is
// grouped. A group row is drawn across the whole width, with its expand arrow and its caption; a click on
// the arrow or a double-click on the row opens or closes it.
//
// A tree view lays out every row again after each row inserted at the top level, which costs tens of
// milliseconds per capture in a list of a million items. While the list is not grouped, the rows already
// laid out still name the right items after an insert (a row is found by its number), so the full layout
// after inserts into a long list waits until inserts pause (deferredLayoutDelay) or for at most
// deferredLayoutLimit; until then only the last rows of the list are missing from the scroll range.
// For the same reason a row of a long flat list is placed by its number (all rows have the same height) rather
// than searched for among the laid-out rows: the tree view's search walks the whole list for the first
// row whenever another row was looked up last, as happens after each capture.
class ItemGridView final : public QTreeView
{
    Q_OBJECT
public:
    explicit ItemGridView(QWidget *parent = nullptr);

    static constexpr int DeferredLayoutFrom = 5000; // rows in the list before the insert
    static constexpr int DeferredLayoutDelayMs = 2000;
    static constexpr int DeferredLayoutLimitMs = 10000;
    // Tests use short lists and short waits.
    void setDeferredLayout(int fromRows, int delayMs, int limitMs);
    bool layoutDeferred() const { return m_deferredLayout.isActive(); }

    QRect visualRect(const QModelIndex &index) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    void doItemsLayout() override;

    static constexpr int ArrowWidth = 20;
    // A cell editor (the group cell's) is open.
    bool editingCell() const { return state() == QAbstractItemView::EditingState; }

protected:
    void rowsInserted(const QModelIndex &parent, int start, int end) override;
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    bool isGroupRow(const QModelIndex &index) const;
    void layOutDeferredRows();
    // A top-level item row of a long flat list with rows of one height, in a shown column.
    bool placedByNumber(const QModelIndex &index) const;
    int m_rowHeight = 0; // of every item row in a flat list, from the last full layout

    int m_deferFromRows = DeferredLayoutFrom;
    int m_deferLimitMs = DeferredLayoutLimitMs;
    QTimer m_deferredLayout;
    QElapsedTimer m_deferredSince;
};
