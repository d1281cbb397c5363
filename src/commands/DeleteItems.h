#pragma once
#include "SelectedRows.h"

#include <QList>
#include <QString>

#include <functional>

struct SharedState;


struct DeleteOutcome
{
    bool confirmed = false;   // the question was asked and answered Yes
    int deleted = 0;          // records deleted
    QList<int> skippedRows;   // selected rows left alone (group rows as GroupRow, protected records by
                              // their stored row before the deletion), in selection order
};

// The question asked before deleting: "Are you sure?", "Protected items will remain", "Groups cannot be
// deleted" on three lines, translated.
QString DeleteQuestion(const SharedState &state);

// Deletes the selected items: nothing without a selection; otherwise asks (Yes/No); No stops. Group rows
// and protected records are skipped; every other record has its stored copy deleted (DeleteItemFiles)
// and is deleted. beforeFilesGo runs once before the first stored copy is deleted (the preview lets go of
// its files then). The repository is saved once and the hot-key menu marked for rebuilding. Throws
// IoError when a stored copy cannot be deleted; the items deleted before are saved, the others stay.
DeleteOutcome DeleteSelectedItems(SharedState &state, const QList<int> &selectedRows,
                                  const std::function<void()> &beforeFilesGo = {});
