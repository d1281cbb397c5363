#pragma once
#include <QDate>
#include <QWidget>

class QCalendarWidget;
class QLabel;

// The calendar's date navigator: three months one below the other; the first one's arrows page all
// three; every month is named above its days. Saturday is drawn as the rest day (the work week runs Sunday to Friday).
class DateNavigator final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int MonthCount = 3;

    explicit DateNavigator(QWidget *parent = nullptr);

    QDate selectedDate() const { return m_selected; }
    void setSelectedDate(QDate date);
    QCalendarWidget *month(int row) const { return m_months[row]; }
    // The name shown for a month row ("January 2027"): the first one's navigation bar, the others' label.
    QString monthName(int row) const;

signals:
    void dateChosen(QDate date);

private:
    void showMonthsFrom(int year, int month);
    void choose(QDate date);

    QCalendarWidget *m_months[MonthCount] = {};
    QLabel *m_monthNames[MonthCount] = {}; // none for the first month
    QDate m_selected;
};

// A month's name and year in the user's language, "January 2027".
QString MonthName(QDate month);

// Sunday to Friday.
bool IsWorkDay(QDate day);
