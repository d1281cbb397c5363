#include "CopyAndPaste.h"

#include "core/SharedState.h"
#include "items/CopyBack.h"
#include "platform/ForegroundWindow.h"
#include "platform/KeySender.h"

#include <QCoreApplication>

CopyAndPasteResult CopyAndPaste(SharedState &state, int itemId, IKeySender *keys, IForegroundWindow *foreground,
                                quintptr previousWindow)
{
    // Ctrl+V after a copy that wrote nothing would paste whatever the clipboard held before.
    if (CopyItemToClipboard(state, itemId, true) != CopyBackResult::Copied)
        return CopyAndPasteResult::NothingToCopy;
    // The menu's own events (its closing, the release of its keyboard grab) are done before keys are sent.
    QCoreApplication::processEvents();
    if (foreground && previousWindow != 0)
        foreground->restore(previousWindow);
    if (!keys || !keys->sendPaste())
        return CopyAndPasteResult::CopiedOnly;
    return CopyAndPasteResult::Pasted;
}
