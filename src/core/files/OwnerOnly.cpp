/*
 * Makes folders with owner-only rights and tightens existing trees. MakeOwnerFolders walks the
 * absolute path from the root down and makes each missing component. TightenToOwner walks a tree
 * with nftw; its callback counts changes in a file-level counter, so calls running at the same
 * time would share one count.
 */
#include "core/files/OwnerOnly.h"

#include "core/Errors.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <ftw.h>
#include <sys/stat.h>

void MakeOwnerFolders(const QString &path)
{
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    const QStringList parts = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString prefix;
    for (const QString &part : parts) {
        prefix += QLatin1Char('/') + part;
        const QByteArray name = QFile::encodeName(prefix);
        // The chmod sets exactly 0700, since the mode given to mkdir is reduced by the umask.
        if (::mkdir(name.constData(), kOwnerFolderMode) == 0) {
            ::chmod(name.constData(), kOwnerFolderMode);
            continue;
        }
        const int error = errno;
        struct stat st;
        // A folder that already exists is accepted. Anything else already there is reported as
        // ENOTDIR rather than EEXIST.
        if (error == EEXIST && ::stat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode))
            continue;
        throw IoError(QStringLiteral("Cannot create the folder \"%1\": %2")
                          .arg(prefix, QString::fromLocal8Bit(std::strerror(error == EEXIST ? ENOTDIR : error))));
    }
}

namespace {
qint64 g_changed = 0;

int tightenOne(const char *path, const struct stat *st, int type, FTW *)
{
    if (type == FTW_SL || type == FTW_SLN || type == FTW_NS)
        return 0;
    // Only entries with group or other bits set are changed, and their owner bits are kept.
    if ((st->st_mode & 077) != 0 && ::chmod(path, st->st_mode & 0700) == 0)
        ++g_changed;
    return 0;
}
}

qint64 TightenToOwner(const QString &folder)
{
    // FTW_PHYS: links are reported as links, never followed out of the folder.
    g_changed = 0;
    ::nftw(QFile::encodeName(folder).constData(), tightenOne, 32, FTW_PHYS | FTW_MOUNT);
    return g_changed;
}
