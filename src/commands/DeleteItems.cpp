/*
 * Deletes the items of a selection in three steps. CountForDelete sorts the selected IDs into
 * deletable, protected and group entries. DeleteQuestion or NothingDeletedMessage turns those
 * counts into the text shown. DeleteSelectedItems then refuses, or asks and deletes. Deletion runs
 * inside RunBulkItemChange, so every record removed is saved once, even when deleting a stored
 * copy throws part-way. During deletion, records are addressed by stored row, and each row's ID is
 * read just before that row goes.
 */
#include "DeleteItems.h"

#include "BulkItemChange.h"
#include "core/SharedState.h"
#include "core/repository/Limits.h"
#include "core/settings/Translation.h"

#include <QSet>

#include <algorithm>

namespace {
// A translated text with a count: the singular form for one, else the plural form with %1 for the number.
QString counted(const SharedState &state, int count, const char *one, const char *many)
{
    // Example: a count of 1 gives the translated singular text unchanged; a count of 3 with
    // "Delete %1 items" gives "Delete 3 items", so a translated plural must keep %1.
    return count == 1 ? Translate(state, QLatin1String(one)) : Translate(state, QLatin1String(many)).arg(count);
}

// Reads the Protected field of a record; both callers test contains() first, and in
// DeleteSelectedItems the || short-circuit ensures this.
bool isProtected(const SharedState &state, int id)
{
    return state.items.record(id)->values[fProtected].toBool();
}
}

DeleteCounts CountForDelete(const SharedState &state, const QList<int> &selectedIds)
{
    DeleteCounts counts;
    QSet<int> seen;
    for (const int id : selectedIds) {
        // An ID the table does not hold counts as a group row, once per occurrence, so two group
        // entries give groupRows 2.
        if (!state.items.contains(id)) {
            ++counts.groupRows;
            continue;
        }
        // The same item selected twice counts once, matching the single deletion that the unique
        // stored rows give later.
        if (seen.contains(id))
            continue;
        seen.insert(id);
        if (isProtected(state, id))
            ++counts.protectedItems;
        else
            ++counts.deletable;
    }
    return counts;
}

QString DeleteQuestion(const SharedState &state, const DeleteCounts &counts)
{
    // The question mark is appended after translation, so the translated texts carry none.
    // Example: 2 deletable, 1 protected and a group row give "Delete 2 items?", "1 protected item
    // will remain" and "Groups cannot be deleted" on three lines.
    QString question = counted(state, counts.deletable, "Delete 1 item", "Delete %1 items") + QLatin1Char('?');
    if (counts.protectedItems > 0)
        question += QLatin1Char('\n')
                    + counted(state, counts.protectedItems, "1 protected item will remain", "%1 protected items will remain");
    if (counts.groupRows > 0)
        question += QLatin1Char('\n') + Translate(state, QStringLiteral("Groups cannot be deleted"));
    return question;
}

QString NothingDeletedMessage(const SharedState &state, const DeleteCounts &counts)
{
    // Only called with nothing deletable, so zero protected items means that only group rows were
    // selected.
    if (counts.protectedItems == 0)
        return Translate(state, QStringLiteral("Nothing was deleted: groups cannot be deleted, only the items in them"));
    return counted(state, counts.protectedItems,
                   "Nothing was deleted: the selected item is protected. Unprotect it first to delete it",
                   "Nothing was deleted: the %1 selected items are protected. Unprotect them first to delete them");
}

DeleteOutcome DeleteSelectedItems(SharedState &state, const QList<int> &selectedIds,
                                  const std::function<void()> &beforeFilesGo)
{
    DeleteOutcome outcome;
    // An empty selection returns the default outcome: not confirmed, not refused, nothing deleted
    // or skipped.
    if (selectedIds.isEmpty())
        return outcome;
    const DeleteCounts counts = CountForDelete(state, selectedIds);
    ItemTable &table = state.items;
    // Group rows and protected records stay; the rest goes, by stored row.
    std::vector<int> doomed;
    // skipped keeps selection order and repeats; doomed holds stored rows, which may repeat until
    // they are sorted and made unique below.
    for (const int id : selectedIds) {
        if (!table.contains(id) || isProtected(state, id))
            outcome.skipped << (table.contains(id) ? id : GroupRow);
        else
            doomed.push_back(table.storedRowOfId(id));
    }
    // The refusal comes before any question, and skipped still lists every entry passed over.
    if (counts.deletable == 0) {
        state.prompts->showMessage(NothingDeletedMessage(state, counts));
        outcome.refused = true;
        return outcome;
    }
    using Button = IPrompts::Button;
    // Any answer but Yes cancels, and skipped is cleared because nothing was acted on.
    if (state.prompts->ask(DeleteQuestion(state, counts), {Button::Yes, Button::No}) != Button::Yes) {
        outcome.skipped.clear();
        return outcome;
    }
    outcome.confirmed = true;

    // Runs after the Yes and before the first stored copy is deleted.
    if (beforeFilesGo)
        beforeFilesGo();

    // From the last stored row down, so that the rows still to come keep their numbers; a row selected
    // twice goes once.
    std::sort(doomed.begin(), doomed.end(), std::greater<int>());
    // Example: rows 2, 5, 2 become 5, 2, 2 after the descending sort, then 5, 2 once the adjacent
    // duplicate is dropped.
    doomed.erase(std::unique(doomed.begin(), doomed.end()), doomed.end());
    RunBulkItemChange(state, [&] {
        for (const int row : doomed) {
            // A row outside the stored range is passed over rather than read.
            if (row < 0 || row >= table.storedCount())
                continue;
            const ItemRecord &record = table.storedRecord(row);
            // The ID is read before deletion because deleteItems takes IDs while this loop walks
            // rows.
            const int id = record.values[fID].toInt();
            // The stored copy goes before its record; if this throws, this record and the ones
            // after it stay, while those already deleted are saved by the bulk change.
            DeleteItemFiles(state, record.values[fContentType].toInt(), record.values[fCaption].toString());
            outcome.deleted += table.deleteItems({id});
        }
        return outcome.deleted > 0;
    });
    return outcome;
}
