#include "core/repository/Limits.h"

#include "core/DateTime.h"
#include "core/SharedState.h"
#include "core/files/FileHelpers.h"
#include "core/repository/ItemKinds.h"
#include "core/settings/SettingsKeys.h"
#include "core/storedcopies/StoredCopies.h"

#include <algorithm>

void EnforceLimits(SharedState &state)
{
    const int maxItems = std::max(0, Read(state.store(), Keys::LimitItems));
    const int maxKB = std::max(0, Read(state.store(), Keys::LimitKB));
    if (maxItems == 0 && maxKB == 0)
        return;

    ItemTable &table = state.items;
    auto boundsHold = [&] {
        if (maxItems > 0 && table.storedCount() >= maxItems)
            return false;
        return maxKB == 0 || FolderSizeKB(state.folders.working, maxKB) <= maxKB;
    };
    // Most appends find the bounds holding: spare them the ordering of the whole table.
    if (boundsHold())
        return;

    const ItemUpdateGuard viewsSuspended(table);
    struct IndexReset
    {
        ItemTable &t;
        ~IndexReset() { t.setIndex(QString()); }
    } reset{table};
    table.setIndex(QStringLiteral("checklimits"));
    table.first();

    while (table.hasCurrent() && !boundsHold()) {
        // Protected items neither go nor stop the rule: pass over them.
        bool atEnd = false;
        while (table.boolean(fProtected)) {
            table.next();
            if (table.eof()) {
                atEnd = true;
                break;
            }
        }
        if (atEnd)
            break;
        DeleteItemFiles(state, table.integer(fContentType), table.text(fCaption));
        table.remove();
    }
}

void PurgeOldItems(SharedState &state)
{
    const int days = Read(state.store(), Keys::OlderThanDays);
    if (days <= 0)
        return;

    ItemTable &table = state.items;
    const double before = DayTime::startOfDay(DayTime::fromDateTime(state.now())) - days;
    bool deleted = false;
    // The file is saved once for every deletion, after the views, hooks and filter are back, also when a
    // deletion failed half-way.
    const auto saveDeletions = [&] {
        if (deleted)
            table.afterBulkChange();
    };
    try {
        {
            const ItemUpdateGuard viewsSuspended(table);
            const ItemTableHooksSuspended hooksOff(table);
            struct FilterCleared
            {
                ItemTable &t;
                ~FilterCleared() { t.clearFilter(); }
            } filterCleared{table};
            table.setFilter([before](const ItemRecord &r) {
                const QVariant used = r.values[fLastUsed];
                return used.isValid() && used.toDouble() < before;
            });
            table.first();
            while (table.hasCurrent() && !table.eof()) {
                if (table.boolean(fProtected)) {
                    table.next();
                    continue;
                }
                DeleteItemFiles(state, table.integer(fContentType), table.text(fCaption));
                table.remove();
                deleted = true;
            }
        }
    } catch (...) {
        saveDeletions();
        throw;
    }
    saveDeletions();
}
