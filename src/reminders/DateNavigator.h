#pragma once
#include <QDate>
#include <QWidget>

class QCalendarWidget;

// The calendar's date navigator: three months one below the other; the first one's arrows page all
// three. Saturday is drawn as the rest day (the work week runs Sunday to Friday).
class DateNavigator final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int MonthCount = 3;

    explicit DateNavigator(QWidget *parent = nullptr);

    QDate selectedDate() const { return m_selected; }
    void setSelectedDate(QDate date);
    QCalendarWidget *month(int row) const { return m_months[row]; }

signals:
    void dateChosen(QDate date);

private:
    void showMonthsFrom(int year, int month);
    void choose(QDate date);

    QCalendarWidget *m_months[MonthCount] = {};
    QDate m_selected;
};

// Sunday to Friday.
bool IsWorkDay(QDate day);
