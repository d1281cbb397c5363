#pragma once
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>

#include <utility>
#include <vector>

class QTextBlockFormat;
class QTextDocument;

// Adds formatted runs and paragraphs to the end of a document in one edit; a paragraph gets its own
// format when it ends (RTF gives it at the paragraph's end). Every character, run and paragraph is
// charged to a budget; once it is spent nothing more is added.
class RtfDocumentBuilder final
{
public:
    // Costs in budget units (one unit per UTF-16 character of text), roughly their share of memory.
    static constexpr qsizetype kRunCost = 32;
    static constexpr qsizetype kParagraphCost = 32;

    RtfDocumentBuilder(QTextDocument &document, qsizetype budget);
    ~RtfDocumentBuilder();
    RtfDocumentBuilder(const RtfDocumentBuilder &) = delete;
    RtfDocumentBuilder &operator=(const RtfDocumentBuilder &) = delete;

    // Adds text to the open paragraph. Characters that would make QTextDocument start a new block or
    // frame are turned into line breaks or U+FFFD, other control characters dropped. Returns false
    // once the budget is spent.
    bool appendRun(QString text, const QTextCharFormat &format);
    // Closes the open paragraph, empty or not.
    bool endParagraph(const QTextBlockFormat &format, const QTextCharFormat &markFormat);
    // Gives the open paragraph its format if it has text (RTF's last paragraph needs no \par).
    void finish(const QTextBlockFormat &format, const QTextCharFormat &markFormat);

    bool exhausted() const { return m_budget <= 0; }

private:
    bool charge(qsizetype units);
    void startBlock(const QTextBlockFormat &format, const QTextCharFormat &markFormat);
    void stream();

    // Runs of the open paragraph wait here until its format is known; a paragraph with very many runs
    // goes to the document at once and gets its format afterwards.
    static constexpr size_t kMaxWaitingRuns = 256;

    QTextCursor m_cursor;
    std::vector<std::pair<QString, QTextCharFormat>> m_runs;
    bool m_firstParagraph = true;
    bool m_streaming = false; // the open paragraph's block is in the document already
    qsizetype m_budget;
};
