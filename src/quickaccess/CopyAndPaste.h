#pragma once
#include <QtGlobal>

class IForegroundWindow;
class IKeySender;
struct SharedState;

enum class CopyAndPasteResult {
    Pasted,        // copied back, and Ctrl+V went to the window
    CopiedOnly,    // copied back, but the keys could not be sent (no display that synthesises keys)
    NothingToCopy, // the item is gone, or its stored file is missing: nothing was written or sent
};

// A quick-access entry chosen: copies the item with that ID back (as quick access: a picture goes as a file
// when a file manager is in front), gives the focus back to previousWindow (the window in front when the
// menu opened; 0 leaves the focus where it is) and sends it Ctrl+V. keys and foreground may be null.
// Throws IoError like copy back; nothing is sent then.
CopyAndPasteResult CopyAndPaste(SharedState &state, int itemId, IKeySender *keys, IForegroundWindow *foreground,
                                quintptr previousWindow);
