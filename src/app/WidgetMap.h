#pragma once
class QWidget;

// For end-to-end tests, which drive the real program with the mouse: when HOARDLY_WIDGET_MAP names a
// file, the geometry of every named, visible widget of window (relative to the window) is written there
// as JSON, so that a test clicks a button where it is instead of where it was when the test was written.
void WriteWidgetMapIfAsked(const QWidget &window);
