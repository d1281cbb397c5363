#include "IncomingPaths.h"

#include "core/files/FolderHandle.h"
#include "core/files/Folders.h"
#include "core/storedcopies/StoredCopies.h"

#include <QDir>
#include <QFileInfo>

namespace {
// Whether path is folder or lies below it; both absolute and without a trailing "/".
bool isAtOrBelow(const QString &path, const QString &folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

QString withoutTrailingSlash(const QString &folder)
{
    return QDir::cleanPath(folder);
}

// The path with every link resolved as far as it exists: the existing part canonical, the rest appended.
QString resolvedPath(const QString &path)
{
    QString existing = path;
    QString rest;
    while (!existing.isEmpty() && existing != QLatin1String("/")) {
        const QFileInfo info(existing);
        if (info.exists() || info.isSymLink()) {
            const QString canonical = info.canonicalFilePath();
            if (!canonical.isEmpty())
                return QDir::cleanPath(canonical + rest);
            break; // a dangling link: keep the path as written
        }
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        rest.prepend(existing.mid(slash));
        existing = existing.left(slash);
    }
    return path;
}
}

QString NormalIncomingPath(const QString &path)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return QString();
    const QString clean = QDir::cleanPath(path);
    if (clean == QLatin1String("/"))
        return QString();
    const QString name = clean.mid(clean.lastIndexOf(QLatin1Char('/')) + 1);
    return IsSingleComponent(name) ? clean : QString();
}

bool IsInsideOwnFolders(const Folders &folders, const QString &path)
{
    const QString normal = QDir::cleanPath(path);
    const QString working = withoutTrailingSlash(folders.working);
    const QString settings = withoutTrailingSlash(folders.settings);
    if (isAtOrBelow(normal, working) || isAtOrBelow(normal, settings))
        return true;
    // The same places reached through links, on either side.
    const QString real = resolvedPath(normal);
    return isAtOrBelow(real, resolvedPath(working)) || isAtOrBelow(real, resolvedPath(settings));
}

QString StoredNameFor(const QString &name)
{
    QString plain;
    plain.reserve(name.size());
    for (const QChar c : name) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line
            || category == QChar::Separator_Paragraph)
            continue;
        plain += c;
    }
    return IsStoredCopyName(plain) ? plain : QString();
}
