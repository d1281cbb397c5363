#pragma once
#include "platform/DesktopLauncher.h"

#include <QHash>
#include <QString>
#include <QStringList>

// A scripted desktop: which programs are installed, the default application per MIME type, the desktop
// entries and the environment. Records what was opened and started instead of running anything.
class FakeDesktopLauncher final : public IDesktopLauncher
{
public:
    QHash<QString, QString> defaults;      // MIME type -> desktop id
    QHash<QString, QString> entries;       // desktop id -> entry file path
    QStringList installed;                 // program names found on PATH (as "/usr/bin/" + name)
    QHash<QString, QString> env;

    QStringList opened;                    // openWithDefault arguments
    QList<QStringList> started;            // program, then arguments

    bool openWithDefault(const QString &pathOrUrl) override
    {
        opened << pathOrUrl;
        return true;
    }
    QString defaultApplication(const QString &mimeType) override { return defaults.value(mimeType); }
    QString desktopEntryPath(const QString &desktopId) override { return entries.value(desktopId); }
    QString findProgram(const QString &name) override
    {
        if (name.startsWith(QLatin1Char('/')))
            return installed.contains(name.section(QLatin1Char('/'), -1)) ? name : QString();
        return installed.contains(name) ? QStringLiteral("/usr/bin/") + name : QString();
    }
    QString environment(const char *name) override { return env.value(QLatin1String(name)); }
    bool startProgram(const QString &program, const QStringList &arguments) override
    {
        started << (QStringList{program} + arguments);
        return true;
    }
};
