#pragma once
#include "SettingsControls.h"

#include <QString>

#include <functional>

class IStartupEntry;
struct SharedState;

// What the dialog holds when the user presses "OK".
struct SettingsDialogValues
{
    ControlValues controls;    // every control of SettingsControls() but the password
    QString password;          // the password box
    bool passwordEdited = false;
    QString hotKey;            // HotKeyBoxes::toSetting()
    QString extensionsList;    // ExtensionChecklist values
    QString selectedExtensions;
    QString workingFolders;    // the folder list's comma text
    QString dataFolderEntry;   // entry 0 of the folder list (the data folder); empty: "Current:" is not saved
    QString currentFolder;     // the "Current:" box
    QString soundBox;          // the sound file box's text
    bool startAtLogin = false; // "Start Hoardly when I log in"
};

// Collaborators of "OK".
struct SettingsOkServices
{
    IStartupEntry *startupEntry = nullptr; // null: the log-in entry is left alone
    QString executablePath;
    // Converts the stored copies when "Zip items" changed (null: nothing to convert yet); it may keep the
    // old choice by writing "ZipFolder" back.
    std::function<void(bool zip)> convertStoredCopies;
};

struct SettingsOkResult
{
    bool close = false;       // every step went through: the dialog closes with OK
    QString error;            // a step failed (the dialog stays open); for the user
    QString startupError;     // the log-in entry could not be changed (does not keep the dialog open)
    QString secretError;      // the password is kept for this run only: the reason
};

// "OK": writes the values in their order (the password to the secret service), the current working folder
// into the data folder's own settings (SaveCurrentWorkingFolder), the sound file, the log-in
// entry, then always saves the settings file and converts the stored copies when "Zip items" changed.
// A failing step stops the steps after it but not the save; the dialog then stays open.
// currentlyZipped: "Zip items" as the dialog showed it when opened (updated here after the conversion).
SettingsOkResult ApplySettingsOk(SharedState &state, const SettingsDialogValues &values,
                                 const SettingsOkServices &services, bool *currentlyZipped);

// Writes the values into the store in "OK"'s order; the password goes to state.secrets.
// Returns the secret service's complaint, empty when it took the password (or it was not edited).
QString WriteDialogSettings(SharedState &state, const SettingsDialogValues &values);
