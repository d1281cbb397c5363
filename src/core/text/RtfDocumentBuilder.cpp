#include "core/text/RtfDocumentBuilder.h"

#include <QTextBlockFormat>
#include <QTextDocument>

namespace {
// QTextCursor::insertText turns these into blocks and frames of its own.
void makeInline(QString &text)
{
    for (QChar &c : text) {
        switch (c.unicode()) {
        case u'\r':
        case u'\n':
        case QChar::ParagraphSeparator:
            c = QChar::LineSeparator;
            break;
        case 0xFDD0: // QTextBeginningOfFrame
        case 0xFDD1: // QTextEndOfFrame
            c = QChar::ReplacementCharacter;
            break;
        default:
            break;
        }
    }
}
}

RtfDocumentBuilder::RtfDocumentBuilder(QTextDocument &document, qsizetype budget)
    : m_cursor(&document)
    , m_budget(budget)
{
}

bool RtfDocumentBuilder::charge(qsizetype units)
{
    if (m_budget <= 0)
        return false;
    m_budget -= units;
    return true;
}

bool RtfDocumentBuilder::appendRun(QString text, const QTextCharFormat &format)
{
    if (text.isEmpty())
        return !exhausted();
    if (!charge(kRunCost))
        return false;
    if (text.size() > m_budget) {
        text.truncate(qMax<qsizetype>(m_budget, 0));
        if (!text.isEmpty() && text.back().isHighSurrogate())
            text.chop(1);
    }
    m_budget -= qMax<qsizetype>(text.size(), 1);
    makeInline(text);
    m_runs.emplace_back(std::move(text), format);
    return !exhausted();
}

bool RtfDocumentBuilder::endParagraph(const QTextBlockFormat &format, const QTextCharFormat &markFormat)
{
    if (!charge(kParagraphCost))
        return false;
    if (m_firstParagraph) {
        m_cursor.setBlockFormat(format);
        m_cursor.setBlockCharFormat(markFormat);
        m_firstParagraph = false;
    } else {
        m_cursor.insertBlock(format, markFormat);
    }
    for (const auto &[text, runFormat] : m_runs)
        m_cursor.insertText(text, runFormat);
    m_runs.clear();
    return !exhausted();
}

void RtfDocumentBuilder::finish(const QTextBlockFormat &format, const QTextCharFormat &markFormat)
{
    if (m_runs.empty())
        return;
    // The last paragraph is kept even when the budget ran out in its middle.
    m_budget = qMax<qsizetype>(m_budget, 0) + kParagraphCost;
    endParagraph(format, markFormat);
}
