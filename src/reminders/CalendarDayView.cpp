/*
 * Paints one day's events through CalendarDayLayout and turns clicks, right-clicks and tooltips
 * into selection, slot expansion and a context-menu signal. setDay keeps the selection on the same
 * item ID when the same day is refreshed, and forgets the expanded slots when the day changes.
 * Each change that alters placement rebuilds the layout, and the layout's total height fixes the
 * widget's height. Painting fills each slot's background, ruler label and "+N" count first, then
 * draws each placed event with a cached content-type icon, its time and its caption.
 */
#include "reminders/CalendarDayView.h"


#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <cmath>

CalendarDayView::CalendarDayView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("m_dayView"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_OpaquePaintEvent);
    relayout();
}

int CalendarDayView::lineHeight() const
{
    // One event line is the font's height plus 6 pixels, and never less than 20.
    return qMax(fontMetrics().height() + 6, 20);
}

void CalendarDayView::setDay(QDate day, QVector<CalendarEvent> events)
{
    const bool sameDay = day == m_day;
    // The selected ID is read before the events are replaced, because indices refer to the old
    // list.
    int selectedId = sameDay && m_selected >= 0 && m_selected < m_events.size() ? m_events[m_selected].id : -1;
    if (!sameDay)
        m_expandedSlots.clear();
    m_day = day;
    m_events = std::move(events);
    // The cached pixmaps belong to the old events, so they are dropped.
    m_iconPixmaps.clear();
    m_selected = -1;
    // When the ID occurs more than once the last match wins; no match leaves nothing selected.
    for (int i = 0; selectedId >= 0 && i < m_events.size(); ++i)
        if (m_events[i].id == selectedId)
            m_selected = i;
    relayout();
}

void CalendarDayView::setSelectedEvent(int index)
{
    m_selected = index >= 0 && index < m_events.size() ? index : -1;
    update();
}

void CalendarDayView::expandSlot(int slot)
{
    m_expandedSlots.insert(slot);
    relayout();
}

void CalendarDayView::relayout()
{
    m_layout.emplace(m_events, width(), lineHeight(), RulerWidth, m_expandedSlots);
    // The fixed height changes only when the layout's height differs, which avoids an extra
    // resize.
    if (height() != m_layout->height())
        setFixedHeight(m_layout->height());
    updateGeometry();
    update();
}

QSize CalendarDayView::sizeHint() const
{
    return {400, m_layout ? m_layout->height() : 0};
}

void CalendarDayView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A resize changes only the width of the rectangles; the height depends on events, line height
    // and expanded slots, not on width.
    m_layout.emplace(m_events, width(), lineHeight(), RulerWidth, m_expandedSlots);
}

void CalendarDayView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    paintDay(painter, event->rect());
}

void CalendarDayView::paintDay(QPainter &painter, const QRect &rect) const
{
    const CalendarDayLayout &layout = *m_layout;
    const QPalette &pal = palette();
    // Without an isWorkDay callback every day counts as a work day.
    const bool workDay = !isWorkDay || isWorkDay(m_day);
    const QColor work = workDay ? QColor(255, 255, 213) : QColor(244, 244, 228);
    const QColor offHours = QColor(245, 239, 190);
    const QColor ruler = pal.color(QPalette::Button);
    const QColor line = pal.color(QPalette::Mid);
    const int w = width();
    const QLocale locale;

    painter.fillRect(rect, pal.color(QPalette::Base));
    const auto &daySlots = layout.timeSlots();
    for (int s = 0; s < daySlots.size(); ++s) {
        const CalendarDayLayout::Slot &slot = daySlots[s];
        const QRect row(0, slot.top, w, slot.height);
        // Slots outside the repainted area are skipped.
        if (!row.intersects(rect))
            continue;
        const int minutes = s * CalendarDayLayout::SlotMinutes;
        // Only 08:00 to 17:00 of a work day gets the work colour.
        const bool workHours = workDay && minutes >= 8 * 60 && minutes < 17 * 60;
        painter.fillRect(QRect(RulerWidth, slot.top, w - RulerWidth, slot.height), workHours ? work : offHours);
        painter.fillRect(QRect(0, slot.top, RulerWidth, slot.height), ruler);
        const bool hour = minutes % 60 == 0;
        painter.setPen(hour ? pal.color(QPalette::Dark) : line);
        // Hour lines cross the whole ruler; five-minute lines start at its middle.
        painter.drawLine(hour ? 0 : RulerWidth / 2, slot.top, w, slot.top);
        painter.setPen(pal.color(QPalette::ButtonText));
        // Slot 96 (480 minutes) is labelled "08:00" and slot 97 (485 minutes) ":05".
        const QString label = hour ? locale.toString(QTime(minutes / 60, 0), QStringLiteral("HH:mm"))
                                   : QStringLiteral(":%1").arg(minutes % 60, 2, 10, QLatin1Char('0'));
        // The label sits in the slot's first line even when the slot is taller.
        painter.drawText(QRect(2, slot.top, RulerWidth - 6, lineHeight()), Qt::AlignRight | Qt::AlignVCenter, label);
        if (slot.hiddenCount > 0) {
            painter.setPen(pal.color(QPalette::Text));
            painter.drawText(slot.moreRect.adjusted(6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                             QStringLiteral("+%1").arg(slot.hiddenCount));
        }
    }

    const QFontMetrics metrics = fontMetrics();
    const int iconSize = qMin(16, lineHeight() - 4);
    for (const CalendarDayLayout::PlacedEvent &placed : layout.placed()) {
        if (!placed.rect.intersects(rect))
            continue;
        const CalendarEvent &e = m_events[placed.event];
        const bool selected = placed.event == m_selected;
        painter.setPen(selected ? pal.color(QPalette::Highlight) : QColor(90, 110, 150));
        painter.setBrush(selected ? pal.color(QPalette::Highlight) : QColor(216, 228, 248));
        painter.drawRect(placed.rect.adjusted(0, 0, -1, -1));
        int x = placed.rect.left() + 3;
        if (iconOf) {
            auto cached = m_iconPixmaps.constFind(e.contentType);
            // Each content type's pixmap is made on its first paint and reused until setDay clears
            // the cache.
            if (cached == m_iconPixmaps.constEnd())
                cached = m_iconPixmaps.insert(e.contentType, iconOf(e.contentType).pixmap(iconSize, iconSize));
            if (!cached->isNull())
                painter.drawPixmap(QRect(x, placed.rect.top() + (placed.rect.height() - iconSize) / 2, iconSize, iconSize),
                                   *cached);
        }
        // The text starts after the icon's space even without an icon, so captions line up.
        x += iconSize + 4;
        painter.setPen(selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text));
        // The time of day from the day count's fraction: no calendar conversion per event and paint.
        const int seconds = qBound(0, qRound((e.lastUsed - std::floor(e.lastUsed)) * 86400), 86399);
        const QString time = QTime(0, 0).addSecs(seconds).toString(QStringLiteral("HH:mm:ss"));
        // simplified() turns line breaks into spaces, so a caption stays on one line before
        // eliding.
        const QString text = metrics.elidedText(time + QStringLiteral("  ") + e.caption.simplified(), Qt::ElideRight,
                                                placed.rect.right() - x - 2);
        painter.drawText(QRect(x, placed.rect.top(), placed.rect.right() - x, placed.rect.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, text);
    }
}

void CalendarDayView::mousePressEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        // A left click on a "+N" line only expands that slot and leaves the selection as it is.
        if (const int slot = m_layout->countLineAt(point); slot >= 0) {
            expandSlot(slot);
            return;
        }
    }
    // Any other press selects the event under the point, or clears the selection on empty space.
    setSelectedEvent(m_layout->eventAt(point));
    QWidget::mousePressEvent(event);
}

void CalendarDayView::contextMenuEvent(QContextMenuEvent *event)
{
    // Select on right click; empty calendar space has no menu.
    const int index = m_layout->eventAt(event->pos());
    setSelectedEvent(index);
    if (index >= 0)
        emit eventContextMenuRequested(index, event->globalPos());
}

bool CalendarDayView::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int index = m_layout->eventAt(help->pos());
        if (index >= 0)
            QToolTip::showText(help->globalPos(), m_events[index].caption, this);
        else
            QToolTip::hideText();
        // The tooltip event is taken in both cases, so the base class shows no tooltip of its own.
        return true;
    }
    return QWidget::event(event);
}
