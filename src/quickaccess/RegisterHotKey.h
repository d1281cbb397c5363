#pragma once

class IGlobalHotKey;
struct SharedState;

// (Re)registers the hot key from the "HotKey" setting: the previous combination is released first; "++"
// leaves none. hotKey may be null (no display). Returns whether a combination is held now; a refusal by the
// display is not reported to the user.
bool RegisterHotKey(SharedState &state, IGlobalHotKey *hotKey);
