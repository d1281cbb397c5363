/*
 * Releases any held hot key, then registers the combination read from the HotKey setting, but only
 * when settings exist, the setting names a usable combination and a hotKey object is present.
 */
#include "RegisterHotKey.h"

#include "HotKeySetting.h"

#include "core/settings/SettingsKeys.h"
#include "core/SharedState.h"
#include "platform/GlobalHotKey.h"

bool RegisterHotKey(SharedState &state, IGlobalHotKey *hotKey)
{
    if (hotKey)
        hotKey->unregisterHotKey();
    if (!state.settings)
        return false;
    const HotKeySetting setting = ParseHotKey(Read(state.store(), Keys::HotKey));
    if (setting.none)
        return false;
    return hotKey && setting.usable() && hotKey->registerHotKey(setting.key, setting.modifiers);
}
