/*
 * Turns a drag's data into local file paths and hands them to the item store; when the repository
 * cannot be written, the status line shows why and nothing is stored.
 */
#include "FileDrops.h"

#include "capture/FileItems.h"
#include "core/repository/Repository.h"
#include "core/SharedState.h"

#include <QMimeData>
#include <QUrl>

QStringList DroppedPaths(const QMimeData *mime)
{
    QStringList paths;
    if (!mime || !mime->hasUrls())
        return paths;
    // Non-local URLs and URLs that map to an empty path are skipped; the others keep their order.
    for (const QUrl &url : mime->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths << url.toLocalFile();
    return paths;
}

bool StoreDroppedFiles(SharedState &state, const QStringList &paths)
{
    if (!RepositoryWritable(state)) {
        state.prompts->setStatusText(RepositoryUnavailableText(state));
        return false;
    }
    return StoreDroppedPaths(state, paths);
}
