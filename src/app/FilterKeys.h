#pragma once
#include <functional>

class ItemFilterBox;
class ItemListView;
class PreviewPane;
class QWidget;

// Finding an item with the keyboard: Ctrl+F or a letter typed in the list goes to the filter box, Down back
// into the list, Enter copies the focused item back (copyFocused), Esc empties the filter and then hides
// the window (hide). Tab goes filter, list, preview.
void WireFilterKeys(QWidget &window, ItemFilterBox &filterBox, ItemListView &list, PreviewPane &pane,
                    const std::function<void()> &copyFocused, const std::function<void()> &hide);
