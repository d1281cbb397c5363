#pragma once
#include <QWidget>

#include <functional>

class ItemListView;
class QLineEdit;
class QTimer;
class QToolButton;

// The filter box of the toolbar: a text field with two buttons. The list follows what is typed a short
// pause after the last key (ItemListView::applyFilterText, over each item's caption and content); the
// first button applies at once, the second removes the filter and empties the field. The field shows the
// filter in force when a layout brings one.
//
// Keys in the field: Down goes into the list; Enter asks for a copy back of the focused item; Esc empties
// the field and removes the filter, or, when there is none, asks to hide the window. Printable characters
// typed in the list come here (startTyping).
class ItemFilterBox final : public QWidget
{
    Q_OBJECT
public:
    ItemFilterBox(ItemListView &list, QWidget *parent = nullptr);

    static constexpr int Width = 218;
    // The pause after the last key before the list follows.
    static constexpr int TypingPause = 150;

    QLineEdit *edit() const { return m_filterEdit; }
    QTimer *typingTimer() const { return m_typingTimer; }

    // The tips in the chosen language, looked up from their English texts each time, so that they follow
    // every change of language.
    void retranslate(const std::function<QString(const QString &)> &translate);
    // Ctrl+F: the field gets the focus with its text selected.
    void focusFilter();
    // A character typed in the list: the field gets the focus and the character at its end.
    void startTyping(const QString &text);
    // Esc: removes the filter and empties the field; false when there was nothing to remove.
    bool clearIfAny();

signals:
    // Enter in the field.
    void copyRequested();
    // Esc in the field while it is empty and no filter is in force.
    void hideRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void apply();
    void clear();

    ItemListView &m_list;
    QLineEdit *m_filterEdit = nullptr;
    QToolButton *m_filterApplyButton = nullptr;
    QToolButton *m_filterClearButton = nullptr;
    QTimer *m_typingTimer = nullptr;
    bool m_showingFilter = false; // the field is being set from the list, not typed into
};
