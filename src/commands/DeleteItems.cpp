#include "DeleteItems.h"

#include "BulkItemChange.h"
#include "core/SharedState.h"
#include "core/repository/Limits.h"
#include "core/settings/Translation.h"

#include <algorithm>

QString DeleteQuestion(const SharedState &state)
{
    return Translate(state, QStringLiteral("Are you sure")) + QStringLiteral("?\r\n")
           + Translate(state, QStringLiteral("Protected items will remain")) + QStringLiteral("\r\n")
           + Translate(state, QStringLiteral("Groups cannot be deleted"));
}

DeleteOutcome DeleteSelectedItems(SharedState &state, const QList<int> &selectedRows,
                                  const std::function<void()> &beforeFilesGo)
{
    DeleteOutcome outcome;
    if (selectedRows.isEmpty())
        return outcome;
    using Button = IPrompts::Button;
    if (state.prompts->ask(DeleteQuestion(state), {Button::Yes, Button::No}) != Button::Yes)
        return outcome;
    outcome.confirmed = true;

    ItemTable &table = state.items;
    std::vector<int> doomed;
    for (const int row : selectedRows) {
        const bool isRecord = row >= 0 && row < table.storedCount();
        if (!isRecord || table.storedRecord(row).values[fProtected].toBool())
            outcome.skippedRows << (isRecord ? row : GroupRow);
        else
            doomed.push_back(row);
    }
    if (doomed.empty())
        return outcome;
    if (beforeFilesGo)
        beforeFilesGo();

    // From the last stored row down, so that the rows still to come keep their numbers; a row selected
    // twice goes once.
    std::sort(doomed.begin(), doomed.end(), std::greater<int>());
    doomed.erase(std::unique(doomed.begin(), doomed.end()), doomed.end());
    RunBulkItemChange(state, [&] {
        for (const int row : doomed) {
            const int position = table.viewPositionOfStoredRow(row);
            if (position < 0)
                continue; // not in the table's current view: never delete another record in its place
            const ItemRecord &record = table.storedRecord(row);
            DeleteItemFiles(state, record.values[fContentType].toInt(), record.values[fCaption].toString());
            table.moveTo(position);
            table.remove();
            ++outcome.deleted;
        }
        return outcome.deleted > 0;
    });
    return outcome;
}
