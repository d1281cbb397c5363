/*
 * Builds a popup of check boxes for one column, led by an "(All)" row, and keeps its ticks in step
 * with the proxy's column filters. showTicks reads the filters into the boxes. itemToggled sends
 * the ticked rows back through the list view and then calls showTicks again. m_updating stops the
 * itemChanged signals that showTicks itself causes from being taken as the person's clicks.
 */
#include "ColumnFilterPopup.h"

#include "ItemColumnFilters.h"
#include "ItemListProxy.h"
#include "ItemListView.h"
#include "ItemTableModel.h"

#include <QListWidget>
#include <QVBoxLayout>

namespace {
// Set on every row; on "(All)" it holds an empty QVariant. Rows are read back by this role, never
// by their shown text.
constexpr int ValueRole = Qt::UserRole + 1; // the value, or the DateRange as an int
}

ColumnFilterPopup::ColumnFilterPopup(ItemListView &list, int column, const std::function<QString(const QString &)> &translate,
                                     QWidget *parent)
    : QFrame(parent, Qt::Popup), m_list(list), m_column(column)
{
    setObjectName(QStringLiteral("columnFilterPopup"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    m_valueList = new QListWidget(this);
    m_valueList->setObjectName(QStringLiteral("m_valueList"));
    layout->addWidget(m_valueList);

    auto add = [this](const QString &text, const QVariant &value) {
        auto *item = new QListWidgetItem(text, m_valueList);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setData(ValueRole, value);
        return item;
    };
    // m_all is row 0, which is why showTicks and itemToggled start at row 1.
    m_all = add(translate(QStringLiteral("(All)")), QVariant());
    if (ItemColumnFilters::isDateColumn(column)) {
        for (DateRange range : DateRanges::all())
            add(translate(DateRanges::caption(range)), int(range));
    } else {
        const bool words = column == ItemTableModel::ColWithReminder;
        for (const ItemColumnFilters::Value &v : ItemColumnFilters::distinctValues(list.proxy()->source().table(), column, MaxValues)) {
            // An empty value shows as "(Blanks)" but is stored as the empty string, so its tick
            // still matches the data. Only the reminder column's words are translated.
            const QString shown = v.text.isEmpty() ? translate(QStringLiteral("(Blanks)")) : words ? translate(v.text) : v.text;
            add(QStringLiteral("%1 (%2)").arg(shown).arg(v.count), v.text);
        }
    }
    showTicks();
    connect(m_valueList, &QListWidget::itemChanged, this, &ColumnFilterPopup::itemToggled);
    // Height is 8 plus the first row's height times the row count plus one, capped at 420. For
    // example, 20-pixel rows and 11 rows give 8 + 240 = 248.
    resize(260, qMin(420, 8 + m_valueList->sizeHintForRow(0) * (m_valueList->count() + 1)));
}

void ColumnFilterPopup::showTicks()
{
    m_updating = true;
    const ItemColumnFilters &filters = m_list.proxy()->columnFilters();
    const QStringList values = filters.values(m_column);
    const QList<DateRange> ranges = filters.ranges(m_column);
    // "(All)" is ticked exactly when the column has no filter.
    m_all->setCheckState(filters.isFiltered(m_column) ? Qt::Unchecked : Qt::Checked);
    for (int i = 1; i < m_valueList->count(); ++i) {
        QListWidgetItem *item = m_valueList->item(i);
        const bool ticked = ItemColumnFilters::isDateColumn(m_column) ? ranges.contains(DateRange(item->data(ValueRole).toInt()))
                                                                       : values.contains(item->data(ValueRole).toString());
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
    m_updating = false;
}

void ColumnFilterPopup::itemToggled(QListWidgetItem *item)
{
    if (m_updating)
        return;
    if (item == m_all) {
        // Ticking and unticking "(All)" both clear the filter, and showTicks then ticks "(All)"
        // again.
        m_list.clearColumnFilter(m_column);
        showTicks();
        return;
    }
    QStringList values;
    QList<DateRange> ranges;
    for (int i = 1; i < m_valueList->count(); ++i) {
        const QListWidgetItem *it = m_valueList->item(i);
        if (it->checkState() != Qt::Checked)
            continue;
        if (ItemColumnFilters::isDateColumn(m_column))
            ranges.append(DateRange(it->data(ValueRole).toInt()));
        else
            values.append(it->data(ValueRole).toString());
    }
    // The whole set of ticked rows is sent each time, not only the row that changed; it is an
    // empty list when nothing is ticked.
    if (ItemColumnFilters::isDateColumn(m_column))
        m_list.setColumnRanges(m_column, ranges);
    else
        m_list.setColumnValues(m_column, values);
    showTicks();
}
