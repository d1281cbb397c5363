#pragma once
#include <QWidget>

class ItemListView;
class QLineEdit;
class QToolButton;

// The filter box of the toolbar: a text field with two buttons. The first button or Enter filters the item
// list by Caption (ItemListView::applyFilterText), the second or Esc removes the filter and empties the
// field. The field shows the filter in force when a layout brings one.
class ItemFilterBox final : public QWidget
{
    Q_OBJECT
public:
    ItemFilterBox(ItemListView &list, QWidget *parent = nullptr);

    static constexpr int Width = 218;

    QLineEdit *edit() const { return m_filterEdit; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void apply();
    void clear();

    ItemListView &m_list;
    QLineEdit *m_filterEdit = nullptr;
    QToolButton *m_filterApplyButton = nullptr;
    QToolButton *m_filterClearButton = nullptr;
};
