#pragma once
#include <QString>

class QTextEdit;
struct SharedState;

// "Add Text Item": the preview's text editor becomes a typing area while the toggle button is down; when
// it comes up, the typed text goes on the clipboard as rich and plain text, from where the clipboard
// watcher stores it like any other copy from a rich-text editor.
class TypedTextItem
{
public:
    TypedTextItem(SharedState &state, QTextEdit &editor);

    // The button went down: the editor is cleared, made editable and given the focus, and the status bar
    // says how to finish.
    void begin();
    enum class Finish {
        NotTyping, // the editor was not editable: nothing happens
        Copied,    // the trimmed text is on the clipboard
        Empty,     // nothing was typed: nothing is stored (the preview is shown again)
    };
    // The button came up: the editor is read-only again and the status bar cleared; a text that is not
    // empty once its surrounding blanks and line breaks are trimmed is put back into the editor, selected
    // and copied.
    Finish finish();

    // Another item's preview took the editor over: it is read-only again and the status bar cleared.
    void cancel();

    // The text without the blanks, line breaks and other control characters around it.
    static QString trimmedText(const QString &text);

private:
    SharedState &m_state;
    QTextEdit &m_editor;
};
