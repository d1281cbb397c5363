/*
 * Paints each item of the card view as a bordered card and gives every item the same card size.
 * The constructor picks the two fonts, and setCaptions replaces the three row labels. lineHeight,
 * taken from the bold font, is the one row step that both sizeHint and paint use, so the card
 * height and the rows drawn in it stay in step. paint reads the sibling columns of the painted row
 * through the model's roles, draws the kind icon, then moves a line rectangle down one row at a
 * time.
 */
#include "ItemCardDelegate.h"

#include "ItemTableModel.h"

#include <QListView>
#include <QPainter>

namespace {
// The icon row is measured by IconSide, not lineHeight, so sizeHint adds only Lines - 1 text rows.
constexpr int Lines = 6; // icon row, caption, copied from, app name, marks and size, group
constexpr int IconSide = 24;
constexpr int Margin = 6;
}

ItemCardDelegate::ItemCardDelegate(QListView *view) : QStyledItemDelegate(view), m_view(view)
{
    m_font = QFont(QStringLiteral("Tahoma"));
    m_font.setPixelSize(11);
    m_bold = m_font;
    m_bold.setBold(true);
}

void ItemCardDelegate::setCaptions(const QString &copiedFrom, const QString &appName, const QString &size)
{
    m_copiedFrom = copiedFrom;
    m_appName = appName;
    m_size = size;
}

int ItemCardDelegate::lineHeight() const
{
    // Three pixels of spacing over the bold font's height. paint steps down by the same amount, so
    // changing it moves the rows and changes the card height together.
    return QFontMetrics(m_bold).height() + 3;
}

QSize ItemCardDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // The card fills the viewport less an Indent on each side, but is never narrower than
    // MinimumWidth: a 400 pixel viewport gives 394, a 300 pixel one gives 326. Neither argument is
    // read, so every index gets the same size.
    const int width = qMax(MinimumWidth, m_view->viewport()->width() - 2 * Indent);
    // With a bold line height of 16 (lineHeight 19): 2 * 6 + 24 + 5 * 19 + 2 * 2 = 135 pixels.
    return {width, 2 * Margin + IconSide + (Lines - 1) * lineHeight() + 2 * Border};
}

void ItemCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Reads any column of the painted row, so an index in any column yields the whole card.
    auto cell = [&](int column, int role = Qt::DisplayRole) { return index.siblingAtColumn(column).data(role); };
    // Pen and font change below; the restore at the end hands the painter back as it came.
    painter->save();
    const QRect card = option.rect.adjusted(Indent, Indent, -Indent, -Indent);
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette::ColorGroup group = (option.state & QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
    painter->fillRect(card, option.palette.brush(group, QPalette::Base));
    QPen border(option.palette.color(group, selected ? QPalette::Highlight : QPalette::Mid), Border);
    painter->setPen(border);
    // A pen is centred on the path, so insetting by half its width keeps the whole Border-wide
    // stroke inside card.
    painter->drawRect(card.adjusted(Border / 2, Border / 2, -Border / 2, -Border / 2));
    if (selected)
        painter->fillRect(card.adjusted(Border, Border, -Border, -Border),
                          option.palette.color(group, QPalette::Highlight).lighter(180));

    // The bottom is left as it is because each row's height is set just below.
    QRect line = card.adjusted(Margin, Margin, -Margin, 0);
    const QIcon kind = cell(ItemTableModel::ColContentType, Qt::DecorationRole).value<QIcon>();
    if (!kind.isNull())
        kind.paint(painter, QRect(line.topLeft(), QSize(IconSide, IconSide)));
    // Rows start below the icon area even when there is no icon, so the rows line up across cards.
    line.setTop(line.top() + IconSide);
    line.setHeight(lineHeight());

    // Both captioned rows start their values at one x, past the wider bold caption plus 8 pixels.
    // The size caption is not measured here because it is drawn centred.
    const int captionWidth = qMax(QFontMetrics(m_bold).horizontalAdvance(m_copiedFrom),
                                  QFontMetrics(m_bold).horizontalAdvance(m_appName)) + 8;
    auto row = [&](const QString &caption, const QString &value, Qt::Alignment align = Qt::AlignLeft) {
        // An empty value drops the row without advancing line, so the rows below move up. The card
        // keeps its fixed height and leaves the space at the bottom.
        if (value.isEmpty())
            return;
        painter->setPen(option.palette.color(group, QPalette::Text));
        QRect valueRect = line;
        if (!caption.isEmpty()) {
            painter->setFont(m_bold);
            painter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter, caption);
            valueRect.setLeft(line.left() + captionWidth);
        }
        // Rows without a caption (caption and group) show the value in bold; captioned rows show
        // it in the regular font.
        painter->setFont(caption.isEmpty() ? m_bold : m_font);
        painter->drawText(valueRect, align | Qt::AlignVCenter,
                          QFontMetrics(painter->font()).elidedText(value, Qt::ElideRight, valueRect.width()));
        line.translate(0, lineHeight());
    };
    row({}, cell(ItemTableModel::ColCaption).toString());
    row(m_copiedFrom, cell(ItemTableModel::ColCopiedFrom).toString());
    row(m_appName, cell(ItemTableModel::ColApplicationName).toString());

    // The marks and the size share a row: the marks on the left, the size in the middle.
    int x = line.left();
    // Each mark takes a 20 pixel slot whether or not it is drawn, so the protected mark keeps its
    // place when the item is not a favorite. The 16 pixel icon is centred vertically in the row.
    for (int column : {ItemTableModel::ColFavorite, ItemTableModel::ColProtected}) {
        const QIcon mark = cell(column, Qt::DecorationRole).value<QIcon>();
        if (!mark.isNull())
            mark.paint(painter, QRect(x, line.top() + (line.height() - 16) / 2, 16, 16));
        x += 20;
    }
    const QString size = cell(ItemTableModel::ColItemSize).toString();
    if (!size.isEmpty()) {
        painter->setFont(m_bold);
        painter->setPen(option.palette.color(group, QPalette::Text));
        painter->drawText(line, Qt::AlignHCenter | Qt::AlignVCenter, m_size + QStringLiteral(": ") + size);
    }
    // This row always advances, even when it drew nothing, unlike the rows drawn by row().
    line.translate(0, lineHeight());
    row({}, cell(ItemTableModel::ColGroup).toString(), Qt::AlignHCenter);

    // The focus frame sits inside the border and is drawn by the view's style.
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.rect = card.adjusted(Border, Border, -Border, -Border);
        focus.palette = option.palette;
        focus.state = QStyle::State_HasFocus;
        m_view->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, m_view);
    }
    painter->restore();
}
