#pragma once
#include <QStringList>

class QMimeData;

// The local files and folders a drag carries (its file:// URLs), in order; empty when it carries none.
QStringList DroppedPaths(const QMimeData *mime);
