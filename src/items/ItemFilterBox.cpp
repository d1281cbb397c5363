/*
 * Builds the toolbar filter field with its apply and clear buttons and keeps it in step with the
 * ItemListView it filters. Typing restarts a single-shot timer whose timeout calls apply, which
 * passes the text to the list only when it differs from the filter in force. clear and the list's
 * filterChanged signal work the other way, emptying or refilling the field. m_showingFilter marks
 * text set from the list, so that it does not start the timer and get applied back. Keys reach the
 * box through an event filter installed on the field.
 */
#include "ItemFilterBox.h"

#include "ItemListProxy.h"
#include "ItemListView.h"
#include "core/text/TextMatch.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

ItemFilterBox::ItemFilterBox(ItemListView &list, QWidget *parent) : QWidget(parent), m_list(list)
{
    setObjectName(QStringLiteral("m_filterBox"));
    setFixedWidth(Width);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    m_filterEdit = new QLineEdit(this);
    m_filterEdit->setObjectName(QStringLiteral("m_filterEdit"));
    m_filterEdit->setToolTip(QStringLiteral("Filter"));
    // The field's own clear button stays off; m_filterClearButton clears instead, and it also
    // removes the list's filter.
    m_filterEdit->setClearButtonEnabled(false);
    // Routes the field's key events through eventFilter before the field handles them.
    m_filterEdit->installEventFilter(this);
    layout->addWidget(m_filterEdit, 1);

    m_filterApplyButton = new QToolButton(this);
    m_filterApplyButton->setObjectName(QStringLiteral("m_filterApplyButton"));
    m_filterApplyButton->setToolTip(QStringLiteral("Filter"));
    m_filterApplyButton->setIcon(QIcon::fromTheme(QStringLiteral("edit-find"), style()->standardIcon(QStyle::SP_FileDialogContentsView)));
    m_filterApplyButton->setAutoRaise(true);
    // Clicking a button leaves the keyboard focus where it was.
    m_filterApplyButton->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_filterApplyButton);

    m_filterClearButton = new QToolButton(this);
    m_filterClearButton->setObjectName(QStringLiteral("m_filterClearButton"));
    m_filterClearButton->setToolTip(QStringLiteral("Clear Filter"));
    m_filterClearButton->setIcon(QIcon::fromTheme(QStringLiteral("edit-clear"), style()->standardIcon(QStyle::SP_DialogResetButton)));
    m_filterClearButton->setAutoRaise(true);
    m_filterClearButton->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_filterClearButton);

    m_typingTimer = new QTimer(this);
    m_typingTimer->setObjectName(QStringLiteral("m_typingTimer"));
    m_typingTimer->setSingleShot(true);
    // Each change restarts the timer, so keys 100 ms apart never fire it; apply runs 150 ms after
    // the last key.
    m_typingTimer->setInterval(TypingPause);
    connect(m_typingTimer, &QTimer::timeout, this, &ItemFilterBox::apply);
    connect(m_filterEdit, &QLineEdit::textChanged, this, [this] {
        // Text set from the list must not start a pause that would apply it back.
        if (!m_showingFilter)
            m_typingTimer->start();
    });

    connect(m_filterApplyButton, &QToolButton::clicked, this, &ItemFilterBox::apply);
    connect(m_filterClearButton, &QToolButton::clicked, this, &ItemFilterBox::clear);
    // A layout that brings a filter shows its text; a filter removed elsewhere empties the field.
    connect(&list, &ItemListView::filterChanged, this, [this](const QString &typed) {
        // Skips the update when the field already shows the filter, or when the filter was removed
        // but the field holds only blank typing, so those blanks are not wiped.
        if (m_filterEdit->text() == typed || (typed.isEmpty() && TextMatch::isBlankTyping(m_filterEdit->text())))
            return;
        // setText emits textChanged at once, so the flag must be set around the call.
        m_showingFilter = true;
        m_filterEdit->setText(typed);
        m_showingFilter = false;
        // A pause started by earlier typing is cancelled, since the field now holds the filter in
        // force.
        m_typingTimer->stop();
    });
    connect(&list, &ItemListView::typedInList, this, &ItemFilterBox::startTyping);
}

// What the field holds now becomes the filter; a blank field shows every item.
void ItemFilterBox::apply()
{
    m_typingTimer->stop();
    const QString typed = m_filterEdit->text();
    // What counts as blank is decided by TextMatch::isBlankTyping; the list's filter is removed
    // only when one is set.
    if (TextMatch::isBlankTyping(typed)) {
        if (!m_list.filterText().isEmpty())
            m_list.clearFilter();
        return;
    }
    // No refiltering when the text is unchanged, for example on Enter after the pause has already
    // applied it.
    if (typed != m_list.filterText())
        m_list.applyFilterText(typed);
}

void ItemFilterBox::clear()
{
    m_typingTimer->stop();
    m_list.clearFilter();
    m_filterEdit->clear();
    // Emptying the field emits textChanged, which restarts the timer, so it is stopped again here.
    m_typingTimer->stop();
}

bool ItemFilterBox::clearIfAny()
{
    // A field holding only blanks still counts as something to remove.
    if (m_filterEdit->text().isEmpty() && m_list.filterText().isEmpty())
        return false;
    clear();
    return true;
}

void ItemFilterBox::retranslate(const std::function<QString(const QString &)> &translate)
{
    m_filterEdit->setToolTip(translate(QStringLiteral("Filter")));
    m_filterApplyButton->setToolTip(translate(QStringLiteral("Filter")));
    m_filterClearButton->setToolTip(translate(QStringLiteral("Clear Filter")));
}

void ItemFilterBox::focusFilter()
{
    m_filterEdit->setFocus(Qt::ShortcutFocusReason);
    // The selection makes the next key replace the old filter text.
    m_filterEdit->selectAll();
}

void ItemFilterBox::startTyping(const QString &text)
{
    m_filterEdit->setFocus(Qt::OtherFocusReason);
    m_filterEdit->deselect();
    // The cursor goes to the end without a selection, so the character is appended rather than
    // replacing selected text. insert emits textChanged, which starts the pause.
    m_filterEdit->end(false);
    m_filterEdit->insert(text);
}

// Down moves into the list at once. Enter and Esc act when released in the field, as the key's press may
// belong to another window.
bool ItemFilterBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_filterEdit && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Only a plain Down, or Down on the keypad, is taken; any other modifier leaves the key to
        // the field.
        if (key->key() == Qt::Key_Down && !(key->modifiers() & ~Qt::KeypadModifier)) {
            // Applies first, so the list shows the current text before the focus moves into it.
            apply();
            m_list.focusList();
            return true;
        }
    }
    if (watched == m_filterEdit && event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Applies first, so the copy request acts on the list as filtered by the field's
            // current text.
            apply();
            emit copyRequested();
            return true;
        }
        if (key == Qt::Key_Escape) {
            // The first Esc clears; only an Esc with nothing to clear asks to hide.
            if (!clearIfAny())
                emit hideRequested();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
