/*
 * Paints the summary texts in a strip under the grid, one per summarised column. The constructor
 * connects header resizes and moves, geometry changes, horizontal scrolling, the proxy's summary
 * changes and resets to a repaint. Each paint places the cells afresh from the header's current
 * positions, so no geometry is stored. A text is the proxy's item count or size sum, formatted by
 * the summary's format.
 */
#include "ItemListFooter.h"

#include "ItemListProxy.h"
#include "SummaryFormat.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOption>
#include <QTreeView>

ItemListFooter::ItemListFooter(QTreeView *grid, ItemListProxy *proxy, QWidget *parent)
    : QWidget(parent), m_grid(grid), m_proxy(proxy)
{
    setObjectName(QStringLiteral("m_footer"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto repaint = [this] { update(); };
    QHeaderView *header = grid->header();
    connect(header, &QHeaderView::sectionResized, this, repaint);
    connect(header, &QHeaderView::sectionMoved, this, repaint);
    connect(header, &QHeaderView::geometriesChanged, this, repaint);
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    connect(proxy, &ItemListProxy::summariesChanged, this, repaint);
    connect(proxy, &QAbstractItemModel::modelReset, this, repaint);
}

void ItemListFooter::setSummaries(const QVector<Summary> &summaries)
{
    m_summaries = summaries;
    update();
}

QString ItemListFooter::textOf(int column) const
{
    for (const Summary &s : m_summaries)
        if (s.column == column)
            return FormatSummary(s.format, s.kind == Summary::Kind::Count ? double(m_proxy->itemCount()) : m_proxy->sizeSum());
    return {};
}

QSize ItemListFooter::sizeHint() const
{
    // The height is one line of the font plus 8 pixels. The width of 100 is nominal, since the
    // horizontal policy is Preferred.
    return {100, fontMetrics().height() + 8};
}

void ItemListFooter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    painter.fillRect(rect(), palette().brush(QPalette::Button));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(rect().topLeft(), rect().topRight());
    painter.setPen(palette().color(QPalette::ButtonText));
    // The rows' area starts where the viewport does, inside the grid's frame.
    const int offset = m_grid->viewport()->mapToGlobal(QPoint(0, 0)).x() - mapToGlobal(QPoint(0, 0)).x();
    QHeaderView *header = m_grid->header();
    for (const Summary &s : m_summaries) {
        if (header->isSectionHidden(s.column))
            continue;
        const QRect cell(offset + header->sectionViewportPosition(s.column), 0, header->sectionSize(s.column), height());
        // Sums are right-aligned like numbers; counts are left-aligned.
        const Qt::Alignment align = s.kind == Summary::Kind::Sum ? Qt::AlignRight : Qt::AlignLeft;
        painter.drawText(cell.adjusted(4, 0, -4, 0), align | Qt::AlignVCenter, textOf(s.column));
    }
}
