#include "core/files/DataFolder.h"

#include "core/files/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#ifndef HOARDLY_SHARE_FROM_BIN
#define HOARDLY_SHARE_FROM_BIN "../share"
#endif

namespace {
QString withoutTrailingSlash(const QString &path)
{
    return path.size() > 1 && path.endsWith(QLatin1Char('/')) ? path.chopped(1) : path;
}

bool isAbsolute(const QString &path)
{
    return path.startsWith(QLatin1Char('/'));
}

// A copy installed under a prefix has its desktop entry there; a copy run from a build or portable
// folder has none beside it.
bool isInstalledCopy(const QString &programFolder)
{
    const QString entry = QDir::cleanPath(programFolder + QStringLiteral("/" HOARDLY_SHARE_FROM_BIN)
                                          + QStringLiteral("/applications/hoardly.desktop"));
    return QFileInfo(entry).isFile();
}

// The user's data home by the XDG base directory rules: a relative XDG_DATA_HOME is ignored.
QString dataHome(const DataFolderEnvironment &environment)
{
    if (isAbsolute(environment.xdgDataHome))
        return QDir::cleanPath(environment.xdgDataHome);
    if (isAbsolute(environment.home))
        return QDir::cleanPath(environment.home) + QStringLiteral("/.local/share");
    return QString();
}

// Looked at without following a link: "data" that is a link or a file is never written through.
QString problemWith(const QString &folder)
{
    struct stat st;
    if (::lstat(QFile::encodeName(withoutTrailingSlash(folder)).constData(), &st) != 0)
        return QString(); // missing: the start creates it
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("The data folder \"%1\" is a symbolic link. Hoardly does not keep its data behind a "
                              "link: put the folder itself in that place and start Hoardly again.")
            .arg(folder);
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("The data folder \"%1\" is not a folder. Move that file away and start Hoardly again.")
            .arg(folder);
    return QString();
}

bool entryExists(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

QString homeOfUser()
{
    const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    struct passwd entry;
    struct passwd *found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
        return QString();
    return QFile::decodeName(found->pw_dir);
}
} // namespace

DataFolderEnvironment DataFolderEnvironment::fromProcess()
{
    DataFolderEnvironment environment;
    environment.xdgDataHome = qEnvironmentVariable("XDG_DATA_HOME");
    environment.home = qEnvironmentVariable("HOME");
    if (!isAbsolute(environment.home))
        environment.home = homeOfUser();
    // A folder that does not exist yet (hoardlyctl --program-folder NEW) is as writable as the nearest
    // folder above it that does, where it would be created.
    environment.canWrite = [](const QString &folder) {
        QString existing = QDir::cleanPath(folder);
        while (!entryExists(existing) && existing != QLatin1String("/") && !existing.isEmpty())
            existing = QFileInfo(existing).path();
        return ::access(QFile::encodeName(existing).constData(), W_OK | X_OK) == 0;
    };
    return environment;
}

DataFolderChoice ChooseDataFolder(const QString &programFolder, const DataFolderEnvironment &environment)
{
    const QString program = WithTrailingSlash(QDir::cleanPath(programFolder));
    const QString beside = program + QStringLiteral("data/");
    DataFolderChoice choice;
    const bool portable = entryExists(withoutTrailingSlash(beside))
                          || (!isInstalledCopy(program) && environment.canWrite && environment.canWrite(program));
    if (portable) {
        choice.folder = beside;
    } else {
        const QString home = dataHome(environment);
        if (home.isEmpty()) {
            choice.problem = QStringLiteral("Hoardly cannot find your home folder to keep its data in. Set HOME (or "
                                            "XDG_DATA_HOME to an absolute path) and start Hoardly again.");
            return choice;
        }
        choice.folder = (home == QLatin1String("/") ? QString() : home) + QStringLiteral("/hoardly/data/");
        choice.perUser = true;
    }
    choice.problem = problemWith(choice.folder);
    return choice;
}

DataFolderChoice ChooseDataFolder(const QString &programFolder)
{
    return ChooseDataFolder(programFolder, DataFolderEnvironment::fromProcess());
}
