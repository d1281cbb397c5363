/*
 * Converts between RTF and plain text through a QTextDocument, reading with RtfReader and writing
 * with RtfWriter.
 */
#include "core/text/RtfPlainText.h"

#include "core/text/RtfReader.h"
#include "core/text/RtfWriter.h"

#include <QTextDocument>

QString RtfToPlainText(const QByteArray &rtf)
{
    QTextDocument document;
    RtfReader().read(rtf, document);
    QString text = document.toPlainText();
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

QByteArray PlainTextToRtf(const QString &text)
{
    QString lines = text;
    // CR LF is replaced before a lone CR; otherwise each CR LF would give two line breaks.
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    QTextDocument document;
    document.setPlainText(lines);
    return RtfWriter::write(document);
}
