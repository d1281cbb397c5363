/*
 * Builds the context menu for one column header of the item list. A local helper adds each action
 * with its translated text and object name, and connects it to a handler whose connection context
 * is the menu. The handlers capture the list and the column and act on the list when triggered.
 * Checked and enabled states are read from the proxy once, while the menu is being built, and are
 * not updated while it stays open.
 */
#include "ItemHeaderMenu.h"

#include "ItemColumnFilters.h"
#include "ItemListProxy.h"
#include "ItemListView.h"
#include "ItemTableModel.h"

#include <QHeaderView>
#include <QMenu>
#include <QTreeView>

QMenu *CreateItemHeaderMenu(ItemListView &list, int column, const std::function<QString(const QString &)> &translate,
                            QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("headerMenu"));
    ItemListProxy *proxy = list.proxy();
    auto add = [&](QMenu *to, const char *name, const QString &text, auto &&handler) {
        QAction *action = to->addAction(translate(text));
        action->setObjectName(QLatin1String(name));
        QObject::connect(action, &QAction::triggered, menu, handler);
        return action;
    };
    ItemListView *target = &list;
    // A column outside 0 to ColumnCount - 1, such as -1, leaves the sort entries unchecked and
    // disabled and the Clear Filter entry disabled. The group and filter entries ask their own
    // checks.
    const bool isColumn = column >= 0 && column < ItemTableModel::ColumnCount;

    QAction *ascending = add(menu, "sortAscending", QStringLiteral("Sort &Ascending"),
                             [target, column] { target->sortByColumn(column, Qt::AscendingOrder); });
    QAction *descending = add(menu, "sortDescending", QStringLiteral("Sort &Descending"),
                              [target, column] { target->sortByColumn(column, Qt::DescendingOrder); });
    // Passes -1, which the proxy's arrangement stores as no sort column for any value outside the
    // column range.
    QAction *clear = add(menu, "clearSorting", QStringLiteral("&Clear Sorting"), [target] { target->sortByColumn(-1, Qt::AscendingOrder); });
    for (QAction *a : {ascending, descending})
        a->setCheckable(true);
    ascending->setChecked(isColumn && proxy->sortColumn() == column && proxy->sortOrder() == Qt::AscendingOrder);
    descending->setChecked(isColumn && proxy->sortColumn() == column && proxy->sortOrder() == Qt::DescendingOrder);
    ascending->setEnabled(isColumn);
    descending->setEnabled(isColumn);
    clear->setEnabled(proxy->sortColumn() >= 0);

    menu->addSeparator();
    // The checked state decides the outcome: checking groups by this column, while unchecking
    // passes -1, which clears grouping.
    QAction *group = add(menu, "groupByColumn", QStringLiteral("&Group By This Column"), [target, column](bool checked) {
        target->groupByColumn(checked ? column : -1);
    });
    group->setCheckable(true);
    group->setChecked(isColumn && proxy->groupColumn() == column);
    group->setEnabled(IsGroupableColumn(column));
    QAction *ungroup = add(menu, "clearGrouping", QStringLiteral("Clear G&rouping"), [target] { target->groupByColumn(-1); });
    ungroup->setEnabled(proxy->groupColumn() >= 0);
    QAction *expand = add(menu, "expandAll", QStringLiteral("&Expand All"), [target] { target->expandAllGroups(); });
    QAction *collapse = add(menu, "collapseAll", QStringLiteral("C&ollapse All"), [target] { target->collapseAllGroups(); });
    expand->setEnabled(proxy->isGrouped());
    collapse->setEnabled(proxy->isGrouped());

    menu->addSeparator();
    // The column's filter list drops down below its header.
    QAction *filter = add(menu, "filterColumn", QStringLiteral("&Filter..."), [target, column] {
        QHeaderView *header = target->grid()->header();
        // The point is computed when the entry is triggered. It is the section's left edge at the
        // header's bottom, in the header viewport's coordinates, then mapped to screen coordinates
        // for the popup.
        const QPoint below(header->sectionViewportPosition(column), header->height());
        target->showColumnFilter(column, header->viewport()->mapToGlobal(below));
    });
    filter->setEnabled(ItemColumnFilters::isFilterable(column));
    QAction *clearFilter = add(menu, "clearColumnFilter", QStringLiteral("Clear Fil&ter"), [target, column] {
        target->clearColumnFilter(column);
    });
    clearFilter->setEnabled(isColumn && proxy->columnFilters().isFiltered(column));

    menu->addSeparator();
    QMenu *columns = menu->addMenu(translate(QStringLiteral("Co&lumns")));
    columns->setObjectName(QStringLiteral("columns"));
    QHeaderView *header = list.grid()->header();
    // In the order shown on the screen.
    for (int visual = 0; visual < header->count(); ++visual) {
        // Visual positions map to model columns, so the Columns submenu lists columns in the order
        // the person has moved them to.
        const int c = header->logicalIndex(visual);
        if (!ItemListView::isCustomisableColumn(c))
            continue;
        QString caption = proxy->headerData(c, Qt::Horizontal).toString();
        // A column with no header text, such as an icon column, would otherwise give an empty
        // entry, so it is listed as Kind.
        if (caption.isEmpty())
            caption = translate(QStringLiteral("Kind"));
        // The object name is built from the field behind the model column, giving names such as
        // "column" followed by the field name.
        const QString field = ItemFieldDefs()[size_t(ItemTableModel::fieldOf(c))].name;
        QAction *shown = columns->addAction(caption);
        shown->setObjectName(QStringLiteral("column") + field);
        shown->setCheckable(true);
        shown->setChecked(!header->isSectionHidden(c));
        // Toggling, rather than triggering, passes the new checked state, which shows or hides the
        // column at once.
        QObject::connect(shown, &QAction::toggled, menu, [target, c](bool on) { target->setColumnShown(c, on); });
    }
    menu->addSeparator();
    add(menu, "defaultLayout", QStringLiteral("Default La&yout"), [target] { target->useDefaultLayout(); });
    return menu;
}
