/*
 * Carries out the settings dialog's "OK". WriteDialogSettings walks OkWriteOrder and sends each
 * key to one of three places: its own typed writer, the secret service, or the matching
 * SettingsControls() row. ApplySettingsOk wraps that with the folder, sound and log-in steps, then
 * saves the settings file and runs the "Zip items" conversion. An IoError in any step before the
 * save skips the steps after it, but the save still runs. Only the first failure message reaches
 * result.error.
 */
#include "SettingsOk.h"

#include "SoundFileChoice.h"

#include "datafolders/FolderList.h"

#include "core/Errors.h"
#include "core/SharedState.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsKeys.h"
#include "platform/StartupEntry.h"

namespace {
// Searches the control table by section and key. It returns null for a key with no control row,
// and WriteDialogSettings then writes nothing for that key.
const SettingsControl *controlForKey(const OkKey &key)
{
    for (const SettingsControl &control : SettingsControls())
        if (control.section == key.section && control.key == key.key)
            return &control;
    return nullptr;
}
} // namespace

QString WriteDialogSettings(SharedState &state, const SettingsDialogValues &values)
{
    SettingsStore &store = state.store();
    QString secretError;
    for (const OkKey &key : OkWriteOrder()) {
        // The special keys are matched by key name only and are tested before the control lookup,
        // so they never reach WriteControlValue.
        if (key.key == QLatin1String(Keys::Pass.key)) {
            // Only a password the user typed moves: an untouched box keeps whatever holds it now.
            if (values.passwordEdited) {
                secretError = state.secrets.write(state.folders.working, Keys::Pass, values.password);
                // The plain key is removed even when the secret service refused the password
                // (secretError set), so the password never stays in the settings file.
                store.removeKey(key.section, key.key);
            }
        } else if (key.key == QLatin1String(Keys::SelectedExtensions.key)) {
            Write(store, Keys::SelectedExtensions, values.selectedExtensions);
        } else if (key.key == QLatin1String(Keys::ExtensionsList.key)) {
            Write(store, Keys::ExtensionsList, values.extensionsList);
        } else if (key.key == QLatin1String(Keys::HotKey.key)) {
            Write(store, Keys::HotKey, values.hotKey);
        } else if (key.key == QLatin1String(Keys::WorkingFolders.key)) {
            Write(store, Keys::WorkingFolders, values.workingFolders);
        } else if (const SettingsControl *control = controlForKey(key)) {
            // A control that values.controls lacks gets a default-constructed QVariant from
            // value().
            WriteControlValue(*control, values.controls.value(control->name), store);
        }
    }
    return secretError;
}

SettingsOkResult ApplySettingsOk(SharedState &state, const SettingsDialogValues &values,
                                 const SettingsOkServices &services, bool *currentlyZipped)
{
    SettingsOkResult result;
    // The busy cursor covers the save and the conversion too; the guard restores it on every
    // return, including after a caught IoError.
    BusyCursorGuard busy(*state.prompts);
    bool stepsDone = false;
    try {
        result.secretError = WriteDialogSettings(state, values);
        if (!values.dataFolderEntry.isEmpty())
            SaveCurrentWorkingFolder(state, values.dataFolderEntry,
                                     CurrentFolderAtOk(values.currentFolder, state.folders.working));
        SoundFileChoice::ApplyAtOk(values.soundBox, state.folders.settings, state.store());
        // The log-in entry is written (or removed) at every OK; its failure does not stop OK.
        if (services.startupEntry)
            result.startupError = values.startAtLogin ? services.startupEntry->enable(services.executablePath)
                                                      : services.startupEntry->disable();
        stepsDone = true;
    } catch (const IoError &e) {
        result.error = e.message();
    }
    // Runs outside the first try, so the store is saved even after a failed step, with whatever
    // that step had written before it threw.
    try {
        SaveSettings(state.folders.settings, state.store());
    } catch (const IoError &e) {
        if (result.error.isEmpty())
            result.error = e.message();
        // A failed save keeps the dialog open even when every earlier step went through.
        stepsDone = false;
    }
    const bool zip = Read(state.store(), Keys::ZipFolder);
    // *currentlyZipped is re-read from the store rather than set to zip, because the converter may
    // write the old choice back. For example, the dialog opens unzipped, the user ticks "Zip
    // items" and zip is true; if the converter writes false back, currentlyZipped ends false.
    if (currentlyZipped) {
        if (zip != *currentlyZipped && services.convertStoredCopies) {
            try {
                services.convertStoredCopies(zip);
            } catch (const IoError &e) {
                if (result.error.isEmpty())
                    result.error = e.message();
            }
        }
        *currentlyZipped = Read(state.store(), Keys::ZipFolder);
    }
    result.close = stepsDone;
    return result;
}
