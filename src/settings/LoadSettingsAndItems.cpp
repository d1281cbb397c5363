#include "settings/LoadSettingsAndItems.h"

#include "core/files/OwnerOnly.h"
#include "core/settings/WorkingFolderSwitch.h"
#include "capture/ItemIcons.h"
#include "core/repository/Repository.h"
#include "core/settings/SettingsFile.h"
#include "core/SharedState.h"
#include "core/settings/Translation.h"

#include <QFileInfo>

#include <exception>

namespace {

// Every setting takes its default when the file is gone or was set aside: the user is told, so that lost
// limits and options do not go unnoticed. A missing file is news only beside a repository (not at the
// first start); the next save writes the file, so this is said once.
void loadSettingsTellingTheUser(SharedState &state)
{
    const QString folder = state.folders.settings;
    const bool missing = !QFileInfo::exists(SettingsFilePath(folder));
    const QString aside = LoadSettingsOrSetAside(state.store(), folder, state.now());
    QString text;
    if (!aside.isEmpty())
        text = Translate(state, QStringLiteral("The settings file could not be read and was kept aside as:")) + QLatin1Char('\n') + aside;
    else if (missing && QFileInfo::exists(RepositoryFilePath(folder)))
        text = Translate(state, QStringLiteral("The settings file is missing:")) + QLatin1Char('\n') + SettingsFilePath(folder);
    if (!text.isEmpty())
        state.prompts->showMessage(text + QStringLiteral("\n\n") + Translate(state, QStringLiteral("Hoardly starts with the default settings.")));
}
}


bool LoadSettingsAndItems(SharedState &state, bool reloadItems)
{
    const BusyCursorGuard busy(*state.prompts);
    bool switched = false;
    std::exception_ptr settingsError;
    try {
        loadSettingsTellingTheUser(state);
        const QString target = WorkingFolderToSwitchTo(state.folders);
        if (!target.isEmpty()) {
            state.folders.setWorking(target);
            TightenToOwner(state.folders.working);
            loadSettingsTellingTheUser(state);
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
    if (!RepositoryWritable(state)) {
        // Nothing is built on items that could not be read: the icon list and the one-time conversion
        // belong to them and wait until the file can be read. The views get the kind icons.
        ResetItemIcons(state);
        return;
    }
    FixContentOnce(state);
    // The icon list belongs to the repository just loaded (ContentType is an index into it).
    LoadItemIcons(state);
}
