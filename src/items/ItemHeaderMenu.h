#pragma once
#include <QString>

#include <functional>

class ItemListView;
class QMenu;
class QWidget;

// The menu of a column header of the item table: sort ascending or descending or not at all, group by
// this column or not at all, open or close all groups, show or hide each column the person may customise,
// and go back to the designed layout, each entry with its access key. Its actions work on the list at once. Entries are named for tests ("sortAscending",
// "sortDescending", "clearSorting", "groupByColumn", "clearGrouping", "expandAll", "collapseAll",
// "columns", one "column<Field>" per customisable column, and "defaultLayout").
QMenu *CreateItemHeaderMenu(ItemListView &list, int column, const std::function<QString(const QString &)> &translate,
                            QWidget *parent);
