/*
 * Feeds parsed RTF into a QTextDocument through one cursor at its end. The runs of a paragraph
 * wait in m_runs until endParagraph brings the paragraph's format; then startBlock creates the
 * block and stream inserts them. A paragraph with more than kMaxWaitingRuns runs is streamed into
 * a default block, and that block gets its format when the paragraph ends. charge and appendRun
 * spend the budget, and finish closes a last paragraph that ended without \par.
 */
#include "core/text/RtfDocumentBuilder.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextDocument>

namespace {
// QTextCursor::insertText turns line and paragraph breaks into blocks and the frame marks into
// frames; an object mark without its object is meaningless, and other control characters are junk.
void makeInline(QString &text)
{
    // Compacts in place: kept trails i, and only the characters kept are written back. CR and LF
    // are turned separately, so "a\r\nb" gives a, two line separators, b.
    qsizetype kept = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text.at(i);
        switch (c.unicode()) {
        case u'\t':
            break;
        case u'\r':
        case u'\n':
        case QChar::ParagraphSeparator:
            c = QChar::LineSeparator;
            break;
        case 0xFDD0: // QTextBeginningOfFrame
        case 0xFDD1: // QTextEndOfFrame
        case QChar::ObjectReplacementCharacter:
            c = QChar::ReplacementCharacter;
            break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                continue;
            break;
        }
        text[kept++] = c;
    }
    text.truncate(kept);
}
}

RtfDocumentBuilder::RtfDocumentBuilder(QTextDocument &document, qsizetype budget)
    : m_cursor(&document)
    , m_budget(budget)
{
    // One edit for the whole document: the cursor then skips laying out each block as it grows.
    m_cursor.beginEditBlock();
}

RtfDocumentBuilder::~RtfDocumentBuilder()
{
    m_cursor.endEditBlock();
}

bool RtfDocumentBuilder::charge(qsizetype units)
{
    // A spent budget refuses the charge. Otherwise the cost is taken even when it drives the
    // budget below zero.
    if (m_budget <= 0)
        return false;
    m_budget -= units;
    return true;
}

void RtfDocumentBuilder::startBlock(const QTextBlockFormat &format, const QTextCharFormat &markFormat)
{
    // The document starts with one empty block. The first paragraph takes it over, so no empty
    // paragraph comes before the text.
    if (m_firstParagraph) {
        m_cursor.setBlockFormat(format);
        m_cursor.setBlockCharFormat(markFormat);
        m_firstParagraph = false;
    } else {
        m_cursor.insertBlock(format, markFormat);
    }
}

void RtfDocumentBuilder::stream()
{
    for (const auto &[text, format] : m_runs)
        m_cursor.insertText(text, format);
    m_runs.clear();
}

bool RtfDocumentBuilder::appendRun(QString text, const QTextCharFormat &format)
{
    if (text.isEmpty())
        return !exhausted();
    if (!charge(kRunCost))
        return false;
    // The text is cut to what the budget still allows, without leaving a lone high surrogate at
    // the cut. With a budget of 40 and 20 characters, 8 units remain after the run cost; the text
    // is cut to 8 and the budget reaches 0.
    if (text.size() > m_budget) {
        text.truncate(qMax<qsizetype>(m_budget, 0));
        if (!text.isEmpty() && text.back().isHighSurrogate())
            text.chop(1);
    }
    // The charge is taken before control characters are dropped. It is at least one unit, so a run
    // cut to nothing still spends the budget.
    m_budget -= qMax<qsizetype>(text.size(), 1);
    makeInline(text);
    if (text.isEmpty())
        return !exhausted();
    if (m_streaming) {
        m_cursor.insertText(text, format);
        return !exhausted();
    }
    m_runs.emplace_back(std::move(text), format);
    // Past this count the waiting runs go into a block with default formats, and later runs of the
    // paragraph are inserted directly.
    if (m_runs.size() > kMaxWaitingRuns) {
        startBlock(QTextBlockFormat(), QTextCharFormat());
        stream();
        m_streaming = true;
    }
    return !exhausted();
}

bool RtfDocumentBuilder::endParagraph(const QTextBlockFormat &format, const QTextCharFormat &markFormat)
{
    if (!charge(kParagraphCost))
        return false;
    if (m_streaming) {
        // The runs are already in the current block, so it only takes its format here; the next
        // paragraph's startBlock inserts a new block.
        m_cursor.setBlockFormat(format);
        m_cursor.setBlockCharFormat(markFormat);
        m_streaming = false;
    } else {
        startBlock(format, markFormat);
        stream();
    }
    return !exhausted();
}

void RtfDocumentBuilder::finish(const QTextBlockFormat &format, const QTextCharFormat &markFormat)
{
    // Nothing is waiting and nothing was streamed, so the last paragraph was already closed by
    // endParagraph.
    if (m_runs.empty() && !m_streaming)
        return;
    // The last paragraph is kept even when the budget ran out in its middle.
    m_budget = qMax<qsizetype>(m_budget, 0) + kParagraphCost;
    endParagraph(format, markFormat);
}
