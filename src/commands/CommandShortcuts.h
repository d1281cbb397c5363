#pragma once
#include <QKeySequence>
#include <QList>

// The keys of the item commands, kept in this one table so that the item menu shows the same keys that the
// toolbar and the item list answer to. The first key of a command is the one a menu shows beside it.
// Who binds them: the item list (Enter copies back, Del deletes), the toolbar buttons (their commands'
// keys) and the item commands (Set/Cancel A Reminder on the list, having no button). The item menu only
// shows them: a key bound twice in one window is ambiguous and does nothing.
enum class ItemCommand {
    CopyToClipboard,
    OpenEditContent,
    SetReminder,
    SaveAs,
    DeleteSelected,
    Protect,
    Unprotect,
};

// The command's keys, the main one first; empty when the command has none.
inline QList<QKeySequence> CommandShortcuts(ItemCommand command)
{
    switch (command) {
    case ItemCommand::CopyToClipboard:
        return {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)};
    case ItemCommand::OpenEditContent:
        return {QKeySequence(Qt::Key_F2), QKeySequence(Qt::CTRL | Qt::Key_E)};
    case ItemCommand::SetReminder:
        return {QKeySequence(Qt::CTRL | Qt::Key_R)};
    case ItemCommand::SaveAs:
        return {QKeySequence(Qt::CTRL | Qt::Key_S)};
    case ItemCommand::DeleteSelected:
        return {QKeySequence(Qt::Key_Delete)};
    case ItemCommand::Protect:
    case ItemCommand::Unprotect:
        break; // rare enough to stay in the menu only
    }
    return {};
}
