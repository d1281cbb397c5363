#include "ScreenCaptureItem.h"

#include "CaptureForm.h"

#include "capture/ImageItems.h"
#include "core/SharedState.h"
#include "core/repository/Repository.h"
#include "core/settings/Translation.h"
#include "items/CopyBack.h"

#include <QGuiApplication>
#include <QScreen>

bool AddScreenCaptureItem(SharedState &state, const ScreenCaptureSteps &steps)
{
    if (!RepositoryWritable(state)) {
        state.prompts->setStatusText(RepositoryUnavailableText(state));
        return false;
    }
    // Grabbed before anything is shown, so that the picture is the screen as the user saw it.
    const QImage screen = steps.grabScreen();
    state.prompts->showMessage(Translate(state, QStringLiteral("Click \"OK\" to start. 1) Drag the mouse to define the "
                                                               "borders or 2) Press the \"ESC\" key to cancel.")));
    const std::optional<QRect> area = steps.pickArea(screen);
    if (!area || area->width() == 0 || area->height() == 0)
        return false;
    const QRect inside = area->intersected(screen.rect());
    if (inside.isEmpty())
        return false;
    StoreImage(state, screen.copy(inside));
    // The stored picture, new or found, is the capture's item: it goes back on the clipboard, as the capture
    // button's own copy (no focused row of the list is asked for).
    CopyItemToClipboard(state, state.capture.itemId);
    return true;
}

ScreenCaptureSteps DesktopScreenCaptureSteps(QWidget *parent)
{
    ScreenCaptureSteps steps;
    steps.grabScreen = [] {
        QScreen *screen = QGuiApplication::primaryScreen();
        return screen ? screen->grabWindow(0).toImage() : QImage();
    };
    steps.pickArea = [parent](const QImage &picture) { return CaptureForm::Execute(picture, parent); };
    return steps;
}
