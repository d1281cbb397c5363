#pragma once
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>

#include <utility>
#include <vector>

class QTextBlockFormat;
class QTextDocument;

// Collects formatted runs of one paragraph at a time and adds them to a document once the paragraph's
// own format is known (RTF gives it at the paragraph's end). Every character, run and paragraph is
// charged to a budget; once it is spent nothing more is added.
class RtfDocumentBuilder final
{
public:
    // Costs in budget units (one unit per UTF-16 character of text).
    static constexpr qsizetype kRunCost = 16;
    static constexpr qsizetype kParagraphCost = 64;

    RtfDocumentBuilder(QTextDocument &document, qsizetype budget);

    // Adds text to the open paragraph. Characters that would make QTextDocument start a new block or
    // frame are turned into line breaks or U+FFFD. Returns false once the budget is spent.
    bool appendRun(QString text, const QTextCharFormat &format);
    // Closes the open paragraph, empty or not.
    bool endParagraph(const QTextBlockFormat &format, const QTextCharFormat &markFormat);
    // Closes the open paragraph if it has text (RTF's last paragraph needs no \par).
    void finish(const QTextBlockFormat &format, const QTextCharFormat &markFormat);

    bool exhausted() const { return m_budget <= 0; }

private:
    bool charge(qsizetype units);

    QTextCursor m_cursor;
    std::vector<std::pair<QString, QTextCharFormat>> m_runs;
    bool m_firstParagraph = true;
    qsizetype m_budget;
};
