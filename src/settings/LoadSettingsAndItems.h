#pragma once

struct SharedState;

// (Re)reads the settings of the settings folder; when the data folder's settings point to another valid
// working folder, switches all folders to it and reads its settings instead. When reloadItems is true or
// the folder was switched, reloads the items (also when reading the settings failed; that error is
// thrown afterwards). The busy cursor shows meanwhile. Returns whether the working folder was switched.
bool LoadSettingsAndItems(SharedState &state, bool reloadItems);

// Everything built on the working folder's repository, loaded afresh.
void ReloadItems(SharedState &state);
