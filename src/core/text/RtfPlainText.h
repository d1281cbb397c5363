#pragma once
#include <QByteArray>
#include <QString>

// The text of RTF with its paragraphs and line breaks as "\n" and no-break spaces as spaces; empty
// when the bytes are not RTF.
QString RtfToPlainText(const QByteArray &rtf);

// RTF holding text as it stands: one paragraph per line ("\n", "\r\n" or "\r"), in the default font.
QByteArray PlainTextToRtf(const QString &text);
