/*
 * Finds the folder that holds an item's usable copy by passing its caption, kind and the
 * zip-folder setting to UnpackStoredCopy.
 */
#include "StoredCopy.h"

#include "core/SharedState.h"
#include "core/settings/SettingsKeys.h"

QString PrepareStoredCopy(SharedState &state, const ItemRecord &item)
{
    return UnpackStoredCopy(state.folders, item.values[fCaption].toString(), item.values[fContentType].toInt(),
                            Read(state.store(), Keys::ZipFolder), state.folders.temp);
}
