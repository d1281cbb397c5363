#pragma once
#include "SelectedRows.h"

#include <QList>
#include <QString>

#include <functional>

struct SharedState;


struct DeleteOutcome
{
    bool confirmed = false;   // the question was asked and answered Yes
    bool refused = false;     // nothing selected could be deleted: a message said why, nothing was asked
    int deleted = 0;          // records deleted
    QList<int> skipped;       // selected entries left alone (group rows as GroupRow, protected items by
                              // their ID), in selection order
};

// What a selection holds, for the question and the refusal.
struct DeleteCounts
{
    int deletable = 0;      // unprotected items (each counted once)
    int protectedItems = 0; // protected items, which stay
    int groupRows = 0;      // group rows, which cannot be deleted
};
DeleteCounts CountForDelete(const SharedState &state, const QList<int> &selectedIds);

// The question asked before deleting, translated: how many items go ("Delete 3 items?"), then, when the
// selection holds them, how many protected items remain and that groups cannot be deleted, one per line.
QString DeleteQuestion(const SharedState &state, const DeleteCounts &counts);
// Why nothing is deleted when no selected item can be: they are protected, or only groups are selected.
QString NothingDeletedMessage(const SharedState &state, const DeleteCounts &counts);

// Deletes the selected items: nothing without a selection. When none of them can be deleted (only
// protected items and group rows), says why and stops without asking. Otherwise asks (Yes/No); No stops.
// Group rows and protected records are skipped; every other record has its stored copy deleted
// (DeleteItemFiles) and is deleted, from the last in stored order back. beforeFilesGo runs once before the
// first stored copy is deleted (the preview lets go of its files then). The repository is saved once. Throws IoError when a stored copy cannot be deleted; the items deleted before are saved, the
// others stay.
DeleteOutcome DeleteSelectedItems(SharedState &state, const QList<int> &selectedIds,
                                  const std::function<void()> &beforeFilesGo = {});
