#pragma once

class IGlobalHotKey;
struct SharedState;

// (Re)registers the hot key from the "HotKey" setting: the previous combination is released first; "++"
// leaves none. Afterwards the menu is rebuilt at its next opening (UpdateHKMenu), unless there is no hot
// key. hotKey may be null (no display): then only the flag follows the setting. Returns whether a
// combination is held now; a refusal by the display is not reported to the user.
bool RegisterHotKey(SharedState &state, IGlobalHotKey *hotKey);
