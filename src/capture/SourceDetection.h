#pragma once
#include "platform/SourceInfo.h"

#include <QString>
#include <QStringList>

struct SharedState;

// Where a captured content came from. None of these throws.

// File name of the process owning the clipboard; our own executable's file name when it cannot be found.
QString GetClipboardOwnerApp(SharedState &state);
bool ListProcesses(SharedState &state, QList<ProcessEntry> &list, bool fullPath);
QString ProcessExecutableName(SharedState &state, qint64 pid, bool fullPath);
// Title of the window in front, trimmed; empty when there is none.
QString GetForegroundTitle(SharedState &state);
// For an HTML item's lines: the address after "SourceURL:" in the block's header (before the markup
// starts), else the foreground window's title.
QString GetSourceUrl(SharedState &state, const QStringList &lines);
