#pragma once
#include "SelectedRows.h"

#include <QList>
#include <QString>
#include <QStringList>

struct SharedState;

// Groups, the protected mark and the favourite mark of items, by ID. Every command that changes several
// items saves the repository once; entries that are no item (group rows, GroupRow) are passed over.

// The known group names, most recently used first, as the setting "Groups" holds them.
QStringList KnownGroups(const SharedState &state);
// Puts name (cut to the Group field's 50 characters; nothing for an empty name) first in the known groups,
// removing an equal entry, and saves them (SaveGroupList).
void RememberGroup(SharedState &state, const QString &name);

// Sets the group of every selected record to name (empty clears it). newGroup: the name was typed for
// "New Group" and joins the known groups. The known groups are saved (SaveGroupList) in every case.
// Returns the number of records changed.
int SetGroupOfItems(SharedState &state, const QList<int> &ids, const QString &name, bool newGroup);
// The Group cell was edited: sets that record's group and remembers the name.
void SetGroupFromCell(SharedState &state, int id, const QString &name);

// Protect / Unprotect: sets the mark of every selected record. Returns the number changed.
int SetItemsProtected(SharedState &state, const QList<int> &ids, bool isProtected);
// A click on a Protected or Favorite cell: the item's mark is negated. Returns false when there is no
// such item.
bool ToggleProtected(SharedState &state, int id);
bool ToggleFavorite(SharedState &state, int id);
