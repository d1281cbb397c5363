#include "ItemGroups.h"

#include "BulkItemChange.h"
#include "core/SharedState.h"
#include "core/repository/Repository.h"
#include "core/settings/SettingsKeys.h"
#include "core/text/CommaText.h"

namespace {
int setFieldOfRows(SharedState &state, const QList<int> &storedRows, ItemField field, const QVariant &value)
{
    int changed = 0;
    RunBulkItemChange(state, [&] {
        for (const int row : storedRows)
            if (SetItemField(state.items, row, field, value))
                ++changed;
        return changed > 0;
    });
    return changed;
}

bool toggle(SharedState &state, int storedRow, ItemField field)
{
    ItemTable &table = state.items;
    if (storedRow < 0 || storedRow >= table.storedCount())
        return false;
    const bool now = table.storedRecord(storedRow).values[field].toBool();
    // One record: the table's own save after the post.
    return SetItemField(table, storedRow, field, !now);
}
}

QStringList KnownGroups(const SharedState &state)
{
    if (!state.settings)
        return {};
    return FromCommaText(Read(*state.settings, Keys::Groups));
}

void RememberGroup(SharedState &state, const QString &name)
{
    const QString fitted = ItemTable::fitToField(fGroup, name).toString();
    if (fitted.isEmpty() || !state.settings)
        return;
    QStringList groups = KnownGroups(state);
    groups.removeAll(fitted);
    groups.prepend(fitted);
    SaveGroupList(state, groups);
}

int SetGroupOfItems(SharedState &state, const QList<int> &storedRows, const QString &name, bool newGroup)
{
    const int changed = setFieldOfRows(state, storedRows, fGroup, name);
    if (newGroup)
        RememberGroup(state, name);
    else if (state.settings)
        SaveGroupList(state, KnownGroups(state));
    return changed;
}

void SetGroupFromCell(SharedState &state, int storedRow, const QString &name)
{
    SetItemField(state.items, storedRow, fGroup, name);
    RememberGroup(state, name);
}

int SetItemsProtected(SharedState &state, const QList<int> &storedRows, bool isProtected)
{
    return setFieldOfRows(state, storedRows, fProtected, isProtected);
}

bool ToggleProtected(SharedState &state, int storedRow)
{
    return toggle(state, storedRow, fProtected);
}

bool ToggleFavorite(SharedState &state, int storedRow)
{
    if (!toggle(state, storedRow, fFavorite))
        return false;
    state.UpdateHKMenu = true;
    return true;
}
