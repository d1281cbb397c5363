#pragma once
#include <QByteArray>

class QTextDocument;

// Writes a document as RTF that word processors and RichEdit-style controls read: a Windows-1252
// header with font and colour tables, every character outside ASCII as \uN with "?" as its fallback,
// one group per formatted run (font, size, bold, italic, underline, strike-out, colours, sub- and
// superscript, links as HYPERLINK fields) and one \par per paragraph with its alignment, indents and
// spacing. List items are written as indented paragraphs led by their bullet or number and a tab;
// images and other objects are left out. RtfReader reads the result back to the same text and format.
class RtfWriter final
{
public:
    static QByteArray write(const QTextDocument &document);
};
