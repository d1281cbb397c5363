#pragma once
#include <QIcon>
#include <QString>

// The program's own icon set (SVG files compiled in as resources): one icon for every toolbar command and
// for each state of the tray icon, so that a desktop without an icon theme (or with a theme of symbolic
// icons only) still shows a distinct icon on every button. A QGuiApplication must exist.
namespace OwnIcons {
// The own icon with that name ("copy", "tray-paused", ...), rendered sharp at the usual sizes; null for a
// name the set lacks.
QIcon icon(const QString &name);
// The desktop theme's icon themeName where the theme has one, else the own icon ownName.
QIcon themed(const QString &themeName, const QString &ownName);
}
