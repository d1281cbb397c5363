/*
 * Drives the typing area on the preview's editor, using its read-only flag as the only state:
 * editable means typing is in progress. begin must come first, and cancel and finish return
 * without doing anything while the editor is read-only.
 */
#include "TypedTextItem.h"

#include "core/SharedState.h"
#include "core/settings/Translation.h"
#include "core/text/RtfWriter.h"
#include "items/CopyBackFormats.h"
#include "platform/Clipboard.h"

#include <QMimeData>
#include <QTextEdit>

TypedTextItem::TypedTextItem(SharedState &state, QTextEdit &editor) : m_state(state), m_editor(editor) {}

QString TypedTextItem::trimmedText(const QString &text)
{
    qsizetype begin = 0, end = text.size();
    // Each code unit at or below 0x20 counts as blank, so spaces, tabs and line breaks at both
    // ends are cut while inner ones stay: "\t hi\n" gives "hi".
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

void TypedTextItem::begin()
{
    m_editor.clear();
    m_editor.setReadOnly(false);
    m_editor.show();
    m_editor.setFocus();
    m_state.prompts->setStatusText(Translate(m_state, QStringLiteral("Press the button again when done, to save the changes")));
}

void TypedTextItem::cancel()
{
    if (m_editor.isReadOnly())
        return;
    m_editor.setReadOnly(true);
    m_state.prompts->setStatusText(QString());
}

TypedTextItem::Finish TypedTextItem::finish()
{
    if (m_editor.isReadOnly())
        return Finish::NotTyping;
    m_editor.setReadOnly(true);
    m_state.prompts->setStatusText(QString());
    const QString text = trimmedText(m_editor.toPlainText());
    if (text.isEmpty())
        return Finish::Empty;
    // The trimmed text replaces what was typed, so the RTF written from the document matches the
    // plain text beside it.
    m_editor.setPlainText(text);
    m_editor.selectAll();
    // Not the program's own content: the watcher takes it like a copy from any editor.
    if (m_state.clipboard)
        m_state.clipboard->setMimeData(RichTextMimeData(RtfWriter::write(*m_editor.document()), text).release());
    m_editor.moveCursor(QTextCursor::Start);
    return Finish::Copied;
}
