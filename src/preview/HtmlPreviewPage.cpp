#include "HtmlPreviewPage.h"

#include "core/Errors.h"
#include "core/text/TextLines.h"

#include <QStringList>

namespace {
// The number that follows a header's name, read from the given character of the first line that names
// the header; -1 when no line does.
qint64 headerValue(const QStringList &lines, const QString &lowerName, qsizetype valueFrom)
{
    for (const QString &line : lines) {
        if (!line.toLower().contains(lowerName))
            continue;
        bool ok = false;
        const qint64 value = line.mid(valueFrom).trimmed().toLongLong(&ok);
        if (!ok)
            throw IoError(QStringLiteral("\"%1\" is not a valid integer value").arg(line.mid(valueFrom)));
        return value;
    }
    return -1;
}

// The text from character position start to position end inclusive, the first character being 1.
QString charactersBetween(const QString &text, qint64 start, qint64 end)
{
    const qint64 from = qMax<qint64>(start, 1);
    const qint64 count = end - start + 1;
    if (count <= 0 || from > text.size())
        return QString();
    return text.mid(qsizetype(from - 1), qsizetype(qMin<qint64>(count, text.size())));
}
}

QString HtmlPreviewPage(const QString &content)
{
    const QStringList lines = SplitLines(content);
    const qint64 start = headerValue(lines, QStringLiteral("starthtml:"), 10);
    const qint64 end = headerValue(lines, QStringLiteral("endhtml:"), 8);
    const QString whole = JoinLines(lines);
    QString html = start >= 0 && end >= 0 ? TrimBlanks(charactersBetween(whole, start, end)) : whole;

    html.remove(QStringLiteral("\r\n<!--StartFragment-->"));
    html.remove(QStringLiteral("<!--EndFragment-->\r\n"));
    const qsizetype tag = html.indexOf(QStringLiteral("<html>"));
    if (tag >= 0)
        html.replace(tag, 6,
                     QStringLiteral("<HTML><HEAD><meta http-equiv=\"Content-Type\" "
                                    "content=\"text/html; charset=UTF-8\" /></head>"));
    return NormalLines(html);
}
