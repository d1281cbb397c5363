/*
 * Carries out desktop actions through the freedesktop.org command-line tools. xdg-open is started
 * detached to open a path or address, and xdg-mime is run and waited for to name a MIME type's
 * default application. Arguments that begin with "-" are refused so they cannot be read as
 * options. Desktop entries are looked up in the XDG applications folders.
 */
#include "platform/x11/XdgDesktopLauncher.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {
// xdg-mime answers at once; a hung query must not hold the window for long.
constexpr int kQueryTimeoutMs = 3000;
}

bool XdgDesktopLauncher::openWithDefault(const QString &pathOrUrl)
{
    // One argument that never starts with "-": a full path or an address with its scheme.
    if (pathOrUrl.isEmpty() || pathOrUrl.startsWith(QLatin1Char('-')))
        return false;
    return startProgram(QStringLiteral("xdg-open"), {pathOrUrl});
}

QString XdgDesktopLauncher::defaultApplication(const QString &mimeType)
{
    if (mimeType.isEmpty() || mimeType.startsWith(QLatin1Char('-')))
        return QString();
    const QString program = findProgram(QStringLiteral("xdg-mime"));
    if (program.isEmpty())
        return QString();
    QProcess query;
    query.start(program, {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    // When the query hangs it is killed and waited for again, and the answer is empty.
    if (!query.waitForFinished(kQueryTimeoutMs)) {
        query.kill();
        query.waitForFinished(kQueryTimeoutMs);
        return QString();
    }
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return QString();
    // The output is trimmed of its trailing newline.
    return QString::fromUtf8(query.readAllStandardOutput()).trimmed();
}

QString XdgDesktopLauncher::desktopEntryPath(const QString &desktopId)
{
    // An id with a slash is refused, so it cannot point outside the applications folders.
    if (desktopId.isEmpty() || desktopId.contains(QLatin1Char('/')))
        return QString();
    return QStandardPaths::locate(QStandardPaths::ApplicationsLocation, desktopId);
}

QString XdgDesktopLauncher::findProgram(const QString &name)
{
    if (name.isEmpty())
        return QString();
    // A name with a slash is a path and must be executable; any other name is searched on PATH.
    if (name.contains(QLatin1Char('/')))
        return QFileInfo(name).isExecutable() ? name : QString();
    return QStandardPaths::findExecutable(name);
}

QString XdgDesktopLauncher::environment(const char *name)
{
    return qEnvironmentVariable(name);
}

bool XdgDesktopLauncher::startProgram(const QString &program, const QStringList &arguments)
{
    const QString path = findProgram(program);
    if (path.isEmpty())
        return false;
    // Reports only whether the program started, not how it ends.
    return QProcess::startDetached(path, arguments);
}
