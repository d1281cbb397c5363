#pragma once
#include "SourceInfo.h"

#include <QList>
#include <QString>

#include <optional>

// Running processes from /proc.
namespace ProcessList {
// Every process in ascending id order. The name is the executable's base name (or full path) from
// /proc/PID/exe; a process whose executable cannot be read (another user's) gets its /proc/PID/comm name.
// False when /proc cannot be read at all.
bool list(QList<ProcessEntry> &list, bool fullPath, const QString &procRoot = QStringLiteral("/proc"));
// The entry list() gives one process; nullopt when it is not running or /proc cannot be read.
std::optional<ProcessEntry> entry(qint64 pid, bool fullPath, const QString &procRoot = QStringLiteral("/proc"));
// Base name (or full path) of the process's executable; empty when it cannot be read.
QString imageName(qint64 pid, bool fullPath, const QString &procRoot = QStringLiteral("/proc"));
}
