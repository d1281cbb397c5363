#pragma once
#include <QString>
#include <QStringList>

// Comma text: names separated by commas. A name holding a blank (or any control character), a comma or a
// double quote is enclosed in double quotes with inner quotes doubled. On reading, blanks outside quotes
// separate names as commas do. A list holding one empty name is written as "".
QString ToCommaText(const QStringList &names);
QStringList FromCommaText(const QString &text);
