#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// Where files saved in the shell are taken from: the user's own places, never the whole machine.

// The roots: the home folder and the removable drives' folders /media, /mnt and /run/media (those that
// exist), each without links in it (canonical), so that paths the kernel reports compare as they are.
QList<QByteArray> DefaultWatchRoots();

// Folders that are never entered below a root: hidden ones (a name starting with "."), which hold the
// programs' own data (caches, settings, trash), and the package and byte-code trees node_modules and
// __pycache__ that builds fill by the thousand.
bool IsSkippedName(QByteArrayView name);

// Whether path lies below one of roots with no skipped name in the part below the root (the file's own
// name included: a hidden file is not taken either). The root itself is not inside.
bool IsInWatchScope(QByteArrayView path, const QList<QByteArray> &roots);
