#include "ItemMenu.h"

namespace {
QAction *named(QAction *action, const char *name)
{
    action->setObjectName(QLatin1String(name));
    return action;
}

QIcon themed(const char *name)
{
    return QIcon::fromTheme(QLatin1String(name));
}
}

ItemMenu::ItemMenu(QWidget *parent) : QMenu(parent)
{
    setObjectName(QStringLiteral("m_itemMenu"));
    m_copyAction = named(addAction(themed("edit-copy"), QStringLiteral("Copy to clipboard")), "m_copyAction");
    m_openAction = named(addAction(themed("document-open"), QStringLiteral("Open/Edit content")), "m_openAction");
    m_versionsMenu = addMenu(QStringLiteral("Versions"));
    m_versionsMenu->setObjectName(QStringLiteral("m_versionsMenu"));
    addSeparator();
    m_groupMenu = addMenu(themed("folder"), QStringLiteral("Set Group Name"));
    m_groupMenu->setObjectName(QStringLiteral("m_groupMenu"));
    m_newGroupAction = named(m_groupMenu->addAction(themed("folder-new"), QStringLiteral("New Group")), "m_newGroupAction");
    m_clearGroupAction = named(m_groupMenu->addAction(themed("edit-clear"), QStringLiteral("Clear Group")), "m_clearGroupAction");
    m_groupMenu->addSeparator();
    m_fixedGroupEntries = int(m_groupMenu->actions().size());
    m_protectAction = named(addAction(themed("object-locked"), QStringLiteral("Protect")), "m_protectAction");
    m_unprotectAction = named(addAction(themed("object-unlocked"), QStringLiteral("Unprotect")), "m_unprotectAction");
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
    m_groupMenu->menuAction()->setEnabled(enabling.setGroup);
    m_protectAction->setEnabled(enabling.protect);
    m_unprotectAction->setEnabled(enabling.unprotect);

    // The group entries after New Group, Clear Group and the separator are made anew, in list order.
    const QList<QAction *> groupEntries = m_groupMenu->actions();
    for (int i = m_fixedGroupEntries; i < groupEntries.size(); ++i) {
        m_groupMenu->removeAction(groupEntries[i]);
        groupEntries[i]->deleteLater();
    }
    for (const QString &group : knownGroups) {
        // "&" in a name is shown as it stands, not as a shortcut mark.
        QAction *entry = m_groupMenu->addAction(themed("folder"), QString(group).replace(QLatin1Char('&'), QStringLiteral("&&")));
        connect(entry, &QAction::triggered, this, [this, group] { emit groupChosen(group); });
    }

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
    m_versionsMenu->menuAction()->setEnabled(enabling.versions && !versions.isEmpty());
}
