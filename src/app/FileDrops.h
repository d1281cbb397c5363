#pragma once
#include <QStringList>

class QMimeData;
struct SharedState;

// The local files and folders a drag carries (its file:// URLs), in order; empty when it carries none.
QStringList DroppedPaths(const QMimeData *mime);

// Stores dropped files and folders like copied ones; returns whether the last one was stored.
bool StoreDroppedFiles(SharedState &state, const QStringList &paths);
