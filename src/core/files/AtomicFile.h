#pragma once
#include <QByteArray>
#include <QString>

// Writes the whole file through a temporary file and a rename, so that a crash or a full disk never leaves
// a half-written file: either the old content or the new one is on disk. Throws IoError with the system's
// message; the old file then stays as it was.
void WriteFileAtomically(const QString &path, const QByteArray &bytes);

// Reads a whole file; throws IoError when it exists but cannot be read.
QByteArray ReadWholeFile(const QString &path);
