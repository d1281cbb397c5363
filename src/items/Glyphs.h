#pragma once
#include <QIcon>

// The program's own glyphs, drawn as vectors so that they stay sharp at every size the desktop asks for.
// Each call draws the icon afresh (a QGuiApplication must exist): keep the result while it is needed.
namespace Glyphs {
QIcon application(); // a clipboard: window, tray and "Last copied" fallback
QIcon favorite();    // a star: favorite items
QIcon locked();      // a padlock: protected items
QIcon reminder();    // a bell: items with a reminder
QIcon filter();      // a funnel: a column header whose column is filtered
}
