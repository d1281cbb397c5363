/*
 * Keeps three stacked QCalendarWidget months one month apart, with only the first one paging. The
 * first month's currentPageChanged drives showMonthsFrom, which moves the other two months and
 * their name labels. setSelectedDate marks the date in all three and pages only when the date is
 * out of sight. A click or activation goes through choose, which selects the date and then emits
 * dateChosen.
 */
#include "reminders/DateNavigator.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QLocale>
#include <QTextCharFormat>
#include <QVBoxLayout>

bool IsWorkDay(QDate day)
{
    return day.dayOfWeek() != Qt::Saturday;
}

DateNavigator::DateNavigator(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("m_dateNavigator"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    QTextCharFormat workDay;
    QTextCharFormat restDay;
    restDay.setForeground(QColor(200, 0, 0));
    for (int row = 0; row < MonthCount; ++row) {
        auto *month = new QCalendarWidget(this);
        month->setObjectName(QStringLiteral("m_month%1").arg(row));
        month->setGridVisible(false);
        month->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        month->setNavigationBarVisible(row == 0);
        month->setDateEditEnabled(false);
        // An empty format on Sunday replaces the calendar's default weekend colour, leaving
        // Saturday as the only red day.
        month->setWeekdayTextFormat(Qt::Sunday, workDay);
        month->setWeekdayTextFormat(Qt::Saturday, restDay);
        // The first month's navigation bar names it; the others carry a name line of their own.
        if (row > 0) {
            auto *name = new QLabel(this);
            name->setObjectName(QStringLiteral("m_monthName%1").arg(row));
            name->setAlignment(Qt::AlignCenter);
            QFont bold = name->font();
            bold.setBold(true);
            name->setFont(bold);
            column->addWidget(name);
            // Row 0 gets no label, so m_monthNames[0] stays null and monthName(0) reads the first
            // calendar instead.
            m_monthNames[row] = name;
        }
        column->addWidget(month);
        m_months[row] = month;
        connect(month, &QCalendarWidget::clicked, this, &DateNavigator::choose);
        // activated adds Enter and double click to the plain click.
        connect(month, &QCalendarWidget::activated, this, &DateNavigator::choose);
    }
    column->addStretch();
    connect(m_months[0], &QCalendarWidget::currentPageChanged, this, &DateNavigator::showMonthsFrom);
    // Runs last because setSelectedDate and showMonthsFrom touch every row.
    setSelectedDate(QDate::currentDate());
}

void DateNavigator::showMonthsFrom(int year, int month)
{
    const QDate first(year, month, 1);
    for (int row = 1; row < MonthCount; ++row) {
        // addMonths crosses years: a first page in month 11 puts month 12 and month 1 of the next
        // year below it.
        const QDate page = first.addMonths(row);
        m_months[row]->setCurrentPage(page.year(), page.month());
        m_monthNames[row]->setText(MonthName(page));
    }
}

QString DateNavigator::monthName(int row) const
{
    if (row == 0)
        return MonthName(QDate(m_months[0]->yearShown(), m_months[0]->monthShown(), 1));
    return m_monthNames[row]->text();
}

QString MonthName(QDate month)
{
    // The standalone form is the month name as a heading, not as part of a date.
    return QLocale().standaloneMonthName(month.month()) + QLatin1Char(' ') + QString::number(month.year());
}

void DateNavigator::setSelectedDate(QDate date)
{
    m_selected = date;
    for (QCalendarWidget *month : m_months) {
        // Blocking keeps month 0's currentPageChanged from calling showMonthsFrom midway through
        // the loop; the pages are aligned once at the end.
        const QSignalBlocker block(month);
        month->setSelectedDate(date);
    }
    // The chosen day's month comes first unless one of the three shown already holds it.
    const QDate first(m_months[0]->yearShown(), m_months[0]->monthShown(), 1);
    const QDate shown = QDate(date.year(), date.month(), 1);
    // With months 3 to 5 shown, a date in month 5 leaves the pages alone, while a date in month 6
    // makes month 6 the first page.
    if (shown < first || shown > first.addMonths(MonthCount - 1))
        m_months[0]->setCurrentPage(date.year(), date.month());
    showMonthsFrom(m_months[0]->yearShown(), m_months[0]->monthShown());
}

void DateNavigator::choose(QDate date)
{
    setSelectedDate(date);
    emit dateChosen(date);
}
