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
    // Oldest first; protected items neither go nor stop the rule. Each deletion is saved as it happens.
    for (const int id : table.orderedIds(QStringLiteral("checklimits"))) {
        if (boundsHold())
            break;
        const ItemRecord *item = table.record(id);
        if (!item || item->values[fProtected].toBool())
            continue;
        DeleteItemFiles(state, item->values[fContentType].toInt(), item->values[fCaption].toString());
        table.deleteItems({id});
    }
}

void PurgeOldItems(SharedState &state)
{
    const int days = Read(state.store(), Keys::OlderThanDays);
    if (days <= 0)
        return;

    ItemTable &table = state.items;
    const double before = DayTime::startOfDay(DayTime::fromDateTime(state.now())) - days;
    const std::vector<int> old = table.orderedIds(QString(), [before](const ItemRecord &r) {
        const QVariant used = r.values[fLastUsed];
        return used.isValid() && used.toDouble() < before && !r.values[fProtected].toBool();
    });
    if (old.empty())
        return;
    // One save for every deletion, after the views are back, also when a deletion failed half-way.
    table.bulkChange([&] {
        for (const int id : old) {
            const ItemRecord *item = table.record(id);
            if (!item)
                continue;
            DeleteItemFiles(state, item->values[fContentType].toInt(), item->values[fCaption].toString());
            table.deleteItems({id});
        }
    });
}
