/*
 * Answers where a captured content came from by asking state.sourceInfo. Each function falls back
 * when that object is null or has no answer: the owner becomes this program's own file name, the
 * process list gives false, names and titles come back empty, and the source address becomes the
 * window title.
 */
#include "SourceDetection.h"

#include "core/SharedState.h"
#include "core/text/TextLines.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {
QString ownExecutableName()
{
    const QString path = QCoreApplication::applicationFilePath();
    return path.isEmpty() ? QStringLiteral("hoardly") : QFileInfo(path).fileName();
}
}

QString GetClipboardOwnerApp(SharedState &state)
{
    QString result = ownExecutableName();
    if (!state.sourceInfo)
        return result;
    const std::optional<qint64> pid = state.sourceInfo->clipboardOwnerPid();
    if (!pid)
        return result;
    // A pid with no listed name also falls back to the program's own file name.
    return state.sourceInfo->listedProcessName(*pid).value_or(result);
}

bool ListProcesses(SharedState &state, QList<ProcessEntry> &list, bool fullPath)
{
    return state.sourceInfo && state.sourceInfo->listProcesses(list, fullPath);
}

QString ProcessExecutableName(SharedState &state, qint64 pid, bool fullPath)
{
    return state.sourceInfo ? state.sourceInfo->processImageName(pid, fullPath) : QString();
}

QString GetForegroundTitle(SharedState &state)
{
    return state.sourceInfo ? TrimBlanks(state.sourceInfo->foregroundWindowTitle()) : QString();
}

QString GetSourceUrl(SharedState &state, const QStringList &lines)
{
    static const QString key = QStringLiteral("sourceurl:");
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1Char('<')))
            break;
        if (line.toLower().contains(key)) {
            const QString url = line.mid(key.size());
            if (!url.isEmpty())
                return url;
            break;
        }
    }
    return GetForegroundTitle(state);
}
