/*
 * Decides which file paths fall under the watched roots. The roots are canonical byte paths.
 * IsInWatchScope matches a path against each root by prefix, then walks every component below that
 * root and rejects empty parts, ".." and skipped names.
 */
#include "WatchScope.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
QByteArray canonical(const QString &path)
{
    const QString real = QFileInfo(path).canonicalFilePath();
    // A path that does not exist has no canonical form, so its cleaned spelling is used instead.
    return QFile::encodeName(real.isEmpty() ? QDir::cleanPath(path) : real);
}
}

QList<QByteArray> DefaultWatchRoots()
{
    QList<QByteArray> roots{canonical(QDir::homePath())};
    for (const char *drives : {"/media", "/mnt", "/run/media"})
        if (QFileInfo(QString::fromLatin1(drives)).isDir())
            roots << canonical(QString::fromLatin1(drives));
    return roots;
}

bool IsSkippedName(QByteArrayView name)
{
    return name.startsWith('.') || name == QByteArrayView("node_modules") || name == QByteArrayView("__pycache__");
}

bool IsInWatchScope(QByteArrayView path, const QList<QByteArray> &roots)
{
    for (const QByteArray &root : roots) {
        if (root.isEmpty())
            continue;
        // For the root "/" the separator is the first byte, so top is 0. For "/home/u" top is 7
        // and the path must have '/' at index 7, which rejects "/home/user2/x". The size test
        // rejects the root itself and the root followed by a bare slash.
        const qsizetype top = root == "/" ? 0 : root.size();
        if (path.size() <= top + 1 || !path.startsWith(root) || path.at(top) != '/')
            continue;
        // Every part below the root, the last one too; an empty part ("a//b") is no plain path.
        QByteArrayView rest = path.sliced(top + 1);
        for (;;) {
            const qsizetype slash = rest.indexOf('/');
            const QByteArrayView part = slash < 0 ? rest : rest.first(slash);
            if (part.isEmpty() || part == QByteArrayView("..") || IsSkippedName(part))
                return false;
            if (slash < 0)
                return true;
            rest = rest.sliced(slash + 1);
        }
    }
    return false;
}
