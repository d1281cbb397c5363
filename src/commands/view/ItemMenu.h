#pragma once
#include "commands/ItemMenuRules.h"
#include "commands/ItemVersions.h"

#include <QIcon>
#include <QMenu>
#include <QStringList>

// The item context menu: Copy to Clipboard, Open/Edit Content, Save Item As..., Set/Cancel A Reminder,
// Share on Facebook (its hint says what keeps it disabled), Versions, a separator, Set Group Name (New Group, Clear Group, a separator, the known groups), Protect,
// Unprotect, a separator, Delete Selected, a separator, Save Data Layout and Default Layout (shown once their handlers are connected). Each command
// shows its keys from CommandShortcuts. prepare() sets it up for the selection each time before it opens.
class ItemMenu final : public QMenu
{
    Q_OBJECT
public:
    explicit ItemMenu(QWidget *parent = nullptr);

    // Enables the entries (ItemMenuRules), lists the known groups and the versions (the Versions submenu
    // carries itemIcon and is enabled only with at least one version).
    void prepare(const ItemMenuSelection &selection, const QStringList &knownGroups,
                 const QList<ItemVersion> &versions, const QIcon &itemIcon);
    // The layout entries belong to the item list; they show when it handles them.
    void setLayoutEntriesShown(bool shown);

    QAction *copyAction() const { return m_copyAction; }
    QAction *openAction() const { return m_openAction; }
    QAction *saveAsAction() const { return m_saveAsAction; }
    QAction *reminderAction() const { return m_reminderAction; }
    QAction *facebookAction() const { return m_facebookAction; }
    QAction *deleteAction() const { return m_deleteAction; }
    QMenu *versionsMenu() const { return m_versionsMenu; }
    QMenu *groupMenu() const { return m_groupMenu; }
    QAction *newGroupAction() const { return m_newGroupAction; }
    QAction *clearGroupAction() const { return m_clearGroupAction; }
    QAction *protectAction() const { return m_protectAction; }
    QAction *unprotectAction() const { return m_unprotectAction; }
    QAction *saveLayoutAction() const { return m_saveLayoutAction; }
    QAction *defaultLayoutAction() const { return m_defaultLayoutAction; }

signals:
    void groupChosen(const QString &group); // a known group's entry
    void versionChosen(const ItemVersion &version);

private:
    QAction *m_copyAction = nullptr;
    QAction *m_openAction = nullptr;
    QAction *m_saveAsAction = nullptr;
    QAction *m_reminderAction = nullptr;
    QAction *m_facebookAction = nullptr;
    QAction *m_deleteAction = nullptr;
    QMenu *m_versionsMenu = nullptr;
    QMenu *m_groupMenu = nullptr;
    QAction *m_newGroupAction = nullptr;
    QAction *m_clearGroupAction = nullptr;
    QAction *m_protectAction = nullptr;
    QAction *m_unprotectAction = nullptr;
    QAction *m_layoutSeparator = nullptr;
    QAction *m_saveLayoutAction = nullptr;
    QAction *m_defaultLayoutAction = nullptr;
    int m_fixedGroupEntries = 0;
};
