#pragma once
#include <functional>

class IDesktopLauncher;
class IHttpClient;
class ItemCommandsController;
class ItemListView;
class MainToolBar;
class PreviewPane;
class PreviewWiring;
class QWidget;
struct SharedState;

// What the item commands are wired to in the main window.
struct ItemCommandsParts
{
    SharedState &state;
    IDesktopLauncher *launcher; // may be null
    IHttpClient *http;          // sharing; may be null
    ItemListView &list;
    PreviewPane &pane;
    PreviewWiring &preview;
    MainToolBar &toolbar;
    QWidget &window; // owns the controller
    std::function<void()> copyFocused;
    std::function<void(int id)> toggleReminder;
    std::function<void()> saveLayout;
};

// The item commands act on the item list's selection (the grid's, or the cards' while they are shown);
// their buttons sit around the toolbar's copy button, and a click on a Reminder cell sets or cancels that
// item's reminder once the click has been handled. Returns the controller, a child of the window.
ItemCommandsController *WireItemCommands(const ItemCommandsParts &parts);
