#include "ItemListView.h"

#include "ItemGridDelegate.h"
#include "ItemTableModel.h"
#include "core/SharedState.h"
#include "core/text/DateTimeFormat.h"

#include <QDateTime>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
struct ColumnSize
{
    int column;
    int width;
    QHeaderView::ResizeMode mode;
};

// Designed widths; the fixed ones are the columns the user cannot size, Caption takes the rest.
constexpr ColumnSize ColumnSizes[] = {
    {ItemTableModel::ColContentType, 31, QHeaderView::Fixed},
    {ItemTableModel::ColProtected, 60, QHeaderView::Fixed},
    {ItemTableModel::ColCaption, 71, QHeaderView::Stretch},
    {ItemTableModel::ColCopiedFrom, 108, QHeaderView::Interactive},
    {ItemTableModel::ColApplicationName, 83, QHeaderView::Interactive},
    {ItemTableModel::ColLastUsed, 110, QHeaderView::Fixed},
    {ItemTableModel::ColGroup, 76, QHeaderView::Interactive},
    {ItemTableModel::ColItemSize, 93, QHeaderView::Fixed},
    {ItemTableModel::ColWithReminder, 68, QHeaderView::Fixed},
    {ItemTableModel::ColFavorite, 60, QHeaderView::Fixed},
};
}

ItemListView::ItemListView(SharedState &state, QWidget *parent) : QWidget(parent), m_state(state)
{
    m_model = new ItemTableModel(state, this);

    cxGrid1 = new QTreeView(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setModel(m_model);
    cxGrid1->setItemDelegate(new ItemGridDelegate(cxGrid1));
    cxGrid1->setRootIsDecorated(false);
    cxGrid1->setItemsExpandable(false);
    cxGrid1->setUniformRowHeights(true);
    cxGrid1->setAlternatingRowColors(true);
    cxGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->setAllColumnsShowFocus(true);
    cxGrid1->setTextElideMode(Qt::ElideRight);
    cxGrid1->setWordWrap(false);
    setUpColumns();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(cxGrid1);

    lblNoItems1 = new QLabel(QStringLiteral("There are no items in the repository"), this);
    lblNoItems1->setObjectName(QStringLiteral("lblNoItems1"));
    lblNoItems1->setAlignment(Qt::AlignCenter);
    lblNoItems1->setAttribute(Qt::WA_TransparentForMouseEvents);
    lblNoItems1->setWordWrap(true);
    QFont font = lblNoItems1->font();
    font.setBold(true);
    font.setPixelSize(27);
    lblNoItems1->setFont(font);
    QPalette palette = lblNoItems1->palette();
    palette.setColor(QPalette::WindowText, QColor(0x7d, 0x93, 0xb2));
    lblNoItems1->setPalette(palette);

    connect(m_model, &QAbstractItemModel::modelReset, this, &ItemListView::UpdateNoItemsLabel);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &ItemListView::UpdateNoItemsLabel);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &ItemListView::UpdateNoItemsLabel);
    UpdateNoItemsLabel();
}

void ItemListView::setUpColumns()
{
    QHeaderView *header = cxGrid1->header();
    header->setStretchLastSection(false);
    header->setHighlightSections(false);
    header->setSectionsMovable(true);
    header->setMinimumSectionSize(24);
    for (const ColumnSize &c : ColumnSizes) {
        header->resizeSection(c.column, c.width);
        header->setSectionResizeMode(c.column, c.mode);
    }
    for (int column = 0; column < ItemTableModel::ColumnCount; ++column)
        cxGrid1->setColumnHidden(column, ItemTableModel::isHiddenColumn(column));
}

void ItemListView::UpdateNoItemsLabel()
{
    lblNoItems1->setVisible(m_state.cdsClipboardData.isEmpty());
    lblNoItems1->raise();
}

void ItemListView::FocusFirstRecord()
{
    if (m_model->rowCount() == 0)
        return;
    QItemSelectionModel *selection = cxGrid1->selectionModel();
    selection->clearSelection();
    selection->setCurrentIndex(m_model->index(0, ItemTableModel::ColCaption),
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    cxGrid1->scrollTo(m_model->index(0, ItemTableModel::ColCaption));
}

void ItemListView::setLastUsedFormat(const QString &dateFormat, const QString &timeFormat)
{
    const QString format = ToQtDateTimeFormat(dateFormat + QLatin1Char(' ') + timeFormat);
    m_model->setDateTimeFormat(format);
    // The designed 110 pixels are a minimum: a longer format or a larger font must not cut the date.
    const QString widest = QDateTime(QDate(2026, 12, 28), QTime(23, 59, 59)).toString(format);
    const int needed = cxGrid1->fontMetrics().horizontalAdvance(widest) + 16;
    cxGrid1->header()->resizeSection(ItemTableModel::ColLastUsed, qMax(110, needed));
}

void ItemListView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The label covers the rows' area below the header, centred there.
    QRect area = cxGrid1->geometry();
    area.setTop(area.top() + cxGrid1->header()->height());
    lblNoItems1->setGeometry(area.adjusted(16, 8, -16, -8));
}
