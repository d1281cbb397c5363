/*
 * Reads process information from a /proc-style tree under procRoot. imageName follows the PID/exe
 * link, and entry falls back to PID/comm when that link cannot be read. list collects the numeric
 * directory names, sorts them and builds an entry for each process still present. Because procRoot
 * is a parameter, any directory laid out this way can be read.
 */
#include "ProcessList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {
// The link of an executable replaced or deleted after the process started ends in " (deleted)".
QString withoutDeletedMark(QString path)
{
    static const QString mark = QStringLiteral(" (deleted)");
    // Any path that ends with this text is trimmed, whatever produced it.
    if (path.endsWith(mark))
        path.chop(mark.size());
    return path;
}

QString commName(const QString &procRoot, qint64 pid)
{
    QFile f(procRoot + QLatin1Char('/') + QString::number(pid) + QStringLiteral("/comm"));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    // The comm file ends with a newline, which trimmed() removes.
    return QString::fromUtf8(f.readAll()).trimmed();
}
}

namespace ProcessList {

QString imageName(qint64 pid, bool fullPath, const QString &procRoot)
{
    if (pid <= 0)
        return QString();
    const QString link = procRoot + QLatin1Char('/') + QString::number(pid) + QStringLiteral("/exe");
    const QString target = withoutDeletedMark(QFileInfo(link).symLinkTarget());
    if (target.isEmpty())
        return QString();
    return fullPath ? target : QFileInfo(target).fileName();
}

std::optional<ProcessEntry> entry(qint64 pid, bool fullPath, const QString &procRoot)
{
    // The directory test makes a vanished process give nullopt. A present process whose exe and
    // comm are both unreadable still gets an entry, with an empty name.
    if (pid <= 0 || !QFileInfo(procRoot + QLatin1Char('/') + QString::number(pid)).isDir())
        return std::nullopt;
    QString name = imageName(pid, fullPath, procRoot);
    if (name.isEmpty())
        name = commName(procRoot, pid);
    return ProcessEntry{name, pid};
}

bool list(QList<ProcessEntry> &result, bool fullPath, const QString &procRoot)
{
    result.clear();
    const QDir proc(procRoot);
    if (!proc.exists())
        return false;
    QList<qint64> pids;
    for (const QString &entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        // Non-numeric entries such as "self" are skipped.
        if (ok && pid > 0)
            pids << pid;
    }
    std::sort(pids.begin(), pids.end());
    result.reserve(pids.size());
    for (qint64 pid : pids) {
        // A process that exits between the directory listing and this call is left out.
        if (std::optional<ProcessEntry> e = entry(pid, fullPath, procRoot))
            result << *e;
    }
    return true;
}

} // namespace ProcessList
