#include "core/text/DateTimeFormat.h"

#include <QDateTime>
#include <gtest/gtest.h>

TEST(DateTimeFormat, FormatsLikeTheSettingsDescribe)
{
    const QDateTime at(QDate(2026, 3, 7), QTime(14, 5, 9, 42));
    const struct
    {
        const char *format;
        const char *expected;
    } cases[] = {
        {"dd/mm/yyyy hh:nn", "07/03/2026 14:05"}, // the default "DateFormat" + " " + "TimeFormat"
        {"d/m/yy h:n:s", "7/3/26 14:5:9"},
        {"DD.MM.YYYY HH:NN:SS", "07.03.2026 14:05:09"}, // tokens ignore case
        {"yyyy-mm-dd hh:mm", "2026-03-07 14:05"},       // "mm" after an hour means minutes
        {"mm/dd/yyyy hh:mm:ss", "03/07/2026 14:05:09"},
        {"mmm d, yyyy", "Mar 7, 2026"},
        {"dddd d mmmm", "Saturday 7 March"},
        {"ddd", "Sat"},
        {"hh:nn:ss.zzz", "14:05:09.042"},
        {"h:nn am/pm", "2:05 pm"},
        {"h:nn AM/PM", "2:05 PM"},
        {"'Week' dd", "Week 07"},      // quoted text stays as it is
        {"\"at\" hh:nn", "at 14:05"},
        {"dd Tx", "07 Tx"},            // letters that are no token are literal
        {"dd 'it''s'", "07 its"},
    };
    for (const auto &c : cases) {
        const QString qt = ToQtDateTimeFormat(QString::fromUtf8(c.format));
        EXPECT_EQ(QLocale::c().toString(at, qt), QString::fromUtf8(c.expected)) << c.format << " -> " << qt.toStdString();
    }
}
