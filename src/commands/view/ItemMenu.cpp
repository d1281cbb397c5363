/*
 * Builds the item context menu once and refreshes it for each selection. The constructor adds the
 * fixed entries in their final order, names each object so it can be looked up by name, and shows
 * the command keys beside most of them. prepare() enables the entries from ItemMenuRules, rebuilds
 * the known-group entries after the fixed part of Set Group Name, and rebuilds the Versions
 * submenu. A chosen group or version leaves the menu through groupChosen or versionChosen,
 * carrying the value captured when its entry was made. The layout entries start hidden and show
 * only after setLayoutEntriesShown(true).
 */
#include "ItemMenu.h"

#include "commands/CommandShortcuts.h"

namespace {
// Returns the same action it was given, so the calls can be nested inside one expression.
QAction *named(QAction *action, const char *name)
{
    action->setObjectName(QLatin1String(name));
    return action;
}

// QIcon::fromTheme gives a null icon when the desktop theme has no such name, so the entry then
// shows no icon.
QIcon themed(const char *name)
{
    return QIcon::fromTheme(QLatin1String(name));
}

// Shows the command's keys beside it. The list and the toolbar bind them for the window; here they are
// only shown (a widget-only context, so that they are never a second binding of a key, which would make
// Qt ignore it as ambiguous).
QAction *withKeys(QAction *action, ItemCommand command)
{
    action->setShortcuts(CommandShortcuts(command));
    action->setShortcutContext(Qt::WidgetShortcut);
    action->setShortcutVisibleInContextMenu(true);
    return action;
}
}

ItemMenu::ItemMenu(QWidget *parent) : QMenu(parent)
{
    setObjectName(QStringLiteral("m_itemMenu"));
    m_copyAction = withKeys(named(addAction(themed("edit-copy"), QStringLiteral("Copy to Clipboard")), "m_copyAction"),
                            ItemCommand::CopyToClipboard);
    m_openAction = withKeys(named(addAction(themed("document-open"), QStringLiteral("Open/Edit Content")), "m_openAction"),
                            ItemCommand::OpenEditContent);
    m_saveAsAction = withKeys(named(addAction(themed("document-save-as"), QStringLiteral("Save Item As...")), "m_saveAsAction"),
                              ItemCommand::SaveAs);
    m_reminderAction = withKeys(named(addAction(themed("appointment-new"), QStringLiteral("Set/Cancel A Reminder")),
                                      "m_reminderAction"),
                                ItemCommand::SetReminder);
    // This entry gets no keys from CommandShortcuts; only its enabling and hints change in
    // prepare().
    m_facebookAction = named(addAction(themed("document-send"), QStringLiteral("Share on Facebook")), "m_facebookAction");
    // The hint of a disabled "Share on Facebook" says why.
    setToolTipsVisible(true);
    m_versionsMenu = addMenu(QStringLiteral("Versions"));
    m_versionsMenu->setObjectName(QStringLiteral("m_versionsMenu"));
    addSeparator();
    m_groupMenu = addMenu(themed("folder"), QStringLiteral("Set Group Name"));
    m_groupMenu->setObjectName(QStringLiteral("m_groupMenu"));
    m_newGroupAction = named(m_groupMenu->addAction(themed("folder-new"), QStringLiteral("New Group")), "m_newGroupAction");
    m_clearGroupAction = named(m_groupMenu->addAction(themed("edit-clear"), QStringLiteral("Clear Group")), "m_clearGroupAction");
    m_groupMenu->addSeparator();
    // Counts New Group, Clear Group and the separator, which makes 3. prepare() removes every
    // group entry from this index on, so the count must be taken after the separator and before
    // any known group is added.
    m_fixedGroupEntries = int(m_groupMenu->actions().size());
    m_protectAction = withKeys(named(addAction(themed("object-locked"), QStringLiteral("Protect")), "m_protectAction"),
                               ItemCommand::Protect);
    m_unprotectAction = withKeys(named(addAction(themed("object-unlocked"), QStringLiteral("Unprotect")), "m_unprotectAction"),
                                 ItemCommand::Unprotect);
    addSeparator();
    m_deleteAction = withKeys(named(addAction(themed("edit-delete"), QStringLiteral("Delete Selected")), "m_deleteAction"),
                              ItemCommand::DeleteSelected);
    m_layoutSeparator = addSeparator();
    m_saveLayoutAction = named(addAction(themed("document-save"), QStringLiteral("Save Data Layout")), "m_saveLayoutAction");
    m_defaultLayoutAction = named(addAction(themed("edit-undo"), QStringLiteral("Default Layout")), "m_defaultLayoutAction");
    setLayoutEntriesShown(false);
}

void ItemMenu::setLayoutEntriesShown(bool shown)
{
    m_layoutSeparator->setVisible(shown);
    m_saveLayoutAction->setVisible(shown);
    m_defaultLayoutAction->setVisible(shown);
}

void ItemMenu::prepare(const ItemMenuSelection &selection, const QStringList &knownGroups,
                       const QList<ItemVersion> &versions, const QIcon &itemIcon)
{
    const ItemMenuEnabling enabling = ItemMenuRules(selection);
    m_copyAction->setEnabled(enabling.copyToClipboard);
    m_openAction->setEnabled(enabling.openContent);
    m_saveAsAction->setEnabled(enabling.saveAs);
    m_reminderAction->setEnabled(enabling.setReminder);
    m_facebookAction->setEnabled(enabling.shareOnFacebook);
    // With no reason given, the tooltip falls back to the entry's own text. This keeps an earlier
    // prepare()'s reason from staying on an entry that is now enabled.
    m_facebookAction->setToolTip(selection.facebookUnavailable.isEmpty() ? m_facebookAction->text()
                                                                         : selection.facebookUnavailable);
    m_facebookAction->setStatusTip(selection.facebookUnavailable);
    m_deleteAction->setEnabled(enabling.deleteSelected);
    m_groupMenu->menuAction()->setEnabled(enabling.setGroup);
    m_protectAction->setEnabled(enabling.protect);
    m_unprotectAction->setEnabled(enabling.unprotect);

    // The group entries after New Group, Clear Group and the separator are made anew, in list order.
    const QList<QAction *> groupEntries = m_groupMenu->actions();
    // Entries are detached at once, but deleteLater defers their destruction to the event loop.
    // That way an entry is not destroyed while a signal it emitted is still being delivered.
    for (int i = m_fixedGroupEntries; i < groupEntries.size(); ++i) {
        m_groupMenu->removeAction(groupEntries[i]);
        groupEntries[i]->deleteLater();
    }
    for (const QString &group : knownGroups) {
        // "&" in a name is shown as it stands, not as a shortcut mark.
        QAction *entry = m_groupMenu->addAction(themed("folder"), QString(group).replace(QLatin1Char('&'), QStringLiteral("&&")));
        // The lambda captures the unescaped name, so an entry labelled "R&&D" (shown as R&D) emits
        // "R&D".
        connect(entry, &QAction::triggered, this, [this, group] { emit groupChosen(group); });
    }

    // QMenu::clear deletes the submenu's own entries. The icon is reset as well, so it reappears
    // only when the rules allow versions.
    m_versionsMenu->clear();
    m_versionsMenu->setIcon(QIcon());
    if (enabling.versions) {
        m_versionsMenu->setIcon(itemIcon);
        for (const ItemVersion &version : versions) {
            QAction *entry = m_versionsMenu->addAction(itemIcon, QString(version.name).replace(QLatin1Char('&'), QStringLiteral("&&")));
            entry->setToolTip(version.path);
            connect(entry, &QAction::triggered, this, [this, version] { emit versionChosen(version); });
        }
    }
    // If versions are allowed but the list is empty, the submenu still carries itemIcon but stays
    // disabled.
    m_versionsMenu->menuAction()->setEnabled(enabling.versions && !versions.isEmpty());
}
