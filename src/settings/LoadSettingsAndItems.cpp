#include "settings/LoadSettingsAndItems.h"

#include "capture/ItemIcons.h"
#include "core/SharedState.h"
#include "core/repository/Repository.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/WorkingFolderSwitch.h"

#include <exception>


bool LoadSettingsAndItems(SharedState &state, bool reloadItems)
{
    const BusyCursorGuard busy(*state.prompts);
    bool switched = false;
    std::exception_ptr settingsError;
    try {
        LoadSettings(state.store(), state.folders.settings);
        const QString target = WorkingFolderToSwitchTo(state.folders);
        if (!target.isEmpty()) {
            state.folders.setWorking(target);
            LoadSettings(state.store(), state.folders.settings);
            switched = true;
        }
    } catch (...) {
        settingsError = std::current_exception();
    }
    if (reloadItems || switched)
        ReloadItems(state);
    if (settingsError)
        std::rethrow_exception(settingsError);
    return switched;
}

void ReloadItems(SharedState &state)
{
    LoadRepository(state);
    FixContentOnce(state);
    // The icon list belongs to the repository just loaded (ContentType is an index into it).
    LoadItemIcons(state);
}
