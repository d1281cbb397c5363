#pragma once
#include <QByteArray>

class QTextDocument;

// Bounds that keep hostile RTF cheap: reading stays linear in the input, and the document it builds
// stays within a fixed budget however the input is shaped.
struct RtfReadLimits
{
    // Groups nested deeper than this are skipped together with their content.
    int maxDepth = 200;
    // Output budget in UTF-16 units: every character costs one unit, every formatted run and every
    // paragraph a few more (their share of the document's memory). The default is 64 MiB of text.
    qsizetype maxOutputUnits = qsizetype(32) * 1024 * 1024;
};

struct RtfReadResult
{
    bool isRtf = false;     // the input starts with "{\rtf" (after white space)
    bool complete = false;  // every group was closed and nothing was cut
    bool truncated = false; // a limit was reached: nesting too deep or the output budget spent
};

// Reads RTF as word processors put it on the clipboard into a QTextDocument: text (code-page bytes
// decoded with the font's \fcharset or the document's \ansicpg, \uN with its \ucN fallback), fonts,
// sizes, bold, italic, underline, strike-out, colours, sub/superscript, links, paragraphs with
// alignment, indents and spacing; list items become indented paragraphs led by their bullet or
// number; table rows become paragraphs with the cells separated by tabs. Pictures, objects, headers,
// footers, style sheets and every unknown \* destination are skipped.
class RtfReader final
{
public:
    explicit RtfReader(RtfReadLimits limits = {});

    // Replaces the document's content. Never throws: damaged input gives what could be read, input
    // that is not RTF leaves the document empty. Text stored as a QString goes back with toUtf8().
    RtfReadResult read(const QByteArray &rtf, QTextDocument &document) const;

private:
    RtfReadLimits m_limits;
};
