/*
 * Changes the Group, Protected and Favorite fields through SetItemField, which passes over missing
 * items and values already held. Changes to several items run in RunBulkItemChange, so the
 * repository is saved once; a single toggle relies on the table's own save. Group names are also
 * kept in the settings as a list, most recent first.
 */
#include "ItemGroups.h"

#include "BulkItemChange.h"
#include "core/SharedState.h"
#include "core/repository/Repository.h"
#include "core/settings/SettingsKeys.h"
#include "core/text/CommaText.h"

namespace {
// Counts only records whose field really changed; missing IDs and items already holding value add
// nothing.
int setFieldOfItems(SharedState &state, const QList<int> &ids, ItemField field, const QVariant &value)
{
    int changed = 0;
    RunBulkItemChange(state, [&] {
        for (const int id : ids)
            if (SetItemField(state.items, id, field, value))
                ++changed;
        return changed > 0;
    });
    return changed;
}

bool toggle(SharedState &state, int id, ItemField field)
{
    const ItemRecord *item = state.items.record(id);
    if (!item)
        return false;
    // One item: the table's own save after the change.
    return SetItemField(state.items, id, field, !item->values[field].toBool());
}
}

QStringList KnownGroups(const SharedState &state)
{
    if (!state.settings)
        return {};
    // With no settings object there are no known groups.
    return FromCommaText(Read(*state.settings, Keys::Groups));
}

void RememberGroup(SharedState &state, const QString &name)
{
    // The name is fitted to the Group field before comparing, so the remembered entry equals what
    // the records store.
    const QString fitted = ItemTable::fitToField(fGroup, name).toString();
    if (fitted.isEmpty() || !state.settings)
        return;
    QStringList groups = KnownGroups(state);
    // Removing before prepending keeps the list free of duplicates: with known "B", "A",
    // remembering "A" gives "A", "B".
    groups.removeAll(fitted);
    groups.prepend(fitted);
    SaveGroupList(state, groups);
}

int SetGroupOfItems(SharedState &state, const QList<int> &ids, const QString &name, bool newGroup)
{
    const int changed = setFieldOfItems(state, ids, fGroup, name);
    // An existing group is not moved to the front; the list is written back as it was read.
    if (newGroup)
        RememberGroup(state, name);
    else if (state.settings)
        SaveGroupList(state, KnownGroups(state));
    return changed;
}

void SetGroupFromCell(SharedState &state, int id, const QString &name)
{
    SetItemField(state.items, id, fGroup, name);
    RememberGroup(state, name);
}

int SetItemsProtected(SharedState &state, const QList<int> &ids, bool isProtected)
{
    return setFieldOfItems(state, ids, fProtected, isProtected);
}

bool ToggleProtected(SharedState &state, int id)
{
    return toggle(state, id, fProtected);
}

bool ToggleFavorite(SharedState &state, int id)
{
    return toggle(state, id, fFavorite);
}
