#pragma once
#include <QImage>
#include <QRect>

#include <functional>
#include <optional>

class QWidget;
struct SharedState;

// "Add Image Item (Screen capture)": the primary screen is frozen first (the program's own window is part
// of the picture), the user is told how to go on, drags a rectangle over the frozen picture, and that area
// is stored as an image item (or the identical stored one becomes current) and put on the clipboard.
struct ScreenCaptureSteps
{
    // The primary screen as it looks now.
    std::function<QImage()> grabScreen;
    // Lets the user drag a rectangle over the picture; nothing when cancelled.
    std::function<std::optional<QRect>(const QImage &picture)> pickArea;
};

// Returns true when an area was stored (or found stored) and copied back; false when the user cancelled,
// the rectangle has no width or height (nothing stored, the clipboard left alone) or captures are refused.
// Throws IoError when storing or copying back fails.
bool AddScreenCaptureItem(SharedState &state, const ScreenCaptureSteps &steps);

// The steps on the desktop: the primary screen grabbed, the area picked in a capture form over parent.
ScreenCaptureSteps DesktopScreenCaptureSteps(QWidget *parent);
