#pragma once
#include <QFrame>

#include <functional>

class ItemListView;
class QListWidget;
class QListWidgetItem;

// The filter list of one column, dropped down from the column header's menu: "(All)" and then the column's
// values (the most frequent first) or, for Last Used, the relative date ranges, each with a check box.
// Every tick applies at once; ticking "(All)", or taking the last tick away, removes the column's filter.
class ColumnFilterPopup final : public QFrame
{
    Q_OBJECT
public:
    // At most this many values are listed (the most frequent ones).
    static constexpr int MaxValues = 500;

    ColumnFilterPopup(ItemListView &list, int column, const std::function<QString(const QString &)> &translate,
                      QWidget *parent = nullptr);

    QListWidget *valueList() const { return m_valueList; }

private:
    void itemToggled(QListWidgetItem *item);
    void showTicks();

    ItemListView &m_list;
    int m_column;
    QListWidget *m_valueList = nullptr;
    QListWidgetItem *m_all = nullptr;
    bool m_updating = false;
};
