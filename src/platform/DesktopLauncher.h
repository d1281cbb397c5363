#pragma once
#include <QString>
#include <QStringList>

// Starting other programs for the person: the desktop's default application of a file or address, and any
// program by name. Programs always get an argument list; nothing passes through a shell, so a name or an
// address never changes what is run. Results of a started program are not awaited.
class IDesktopLauncher
{
public:
    virtual ~IDesktopLauncher() = default;

    // Opens a full file or folder path, or an address with its scheme ("https:", "mailto:"), with the
    // desktop's default application. False when the opener could not be started.
    virtual bool openWithDefault(const QString &pathOrUrl) = 0;
    // The desktop entry file name (for example "org.gnome.gedit.desktop") of the default application for a
    // MIME type; empty when none is registered.
    virtual QString defaultApplication(const QString &mimeType) = 0;
    // The full path of a desktop entry file name in the applications folders; empty when there is none.
    virtual QString desktopEntryPath(const QString &desktopId) = 0;
    // The full path of a program found on PATH; empty when there is none.
    virtual QString findProgram(const QString &name) = 0;
    // An environment variable of the program's session; empty when unset.
    virtual QString environment(const char *name) = 0;
    // Starts program with arguments, detached. False when it could not be started.
    virtual bool startProgram(const QString &program, const QStringList &arguments) = 0;
};
