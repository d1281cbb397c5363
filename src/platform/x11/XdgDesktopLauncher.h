#pragma once
#include "platform/DesktopLauncher.h"

// The freedesktop.org launcher: "xdg-open" for default applications, "xdg-mime query default" for the
// registered application of a MIME type, desktop entries from the XDG data folders.
class XdgDesktopLauncher final : public IDesktopLauncher
{
public:
    bool openWithDefault(const QString &pathOrUrl) override;
    QString defaultApplication(const QString &mimeType) override;
    QString desktopEntryPath(const QString &desktopId) override;
    QString findProgram(const QString &name) override;
    QString environment(const char *name) override;
    bool startProgram(const QString &program, const QStringList &arguments) override;
};
