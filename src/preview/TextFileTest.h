#pragma once
#include <QString>

// The preview's text test: the file's first 1000 bytes (all of them when it is shorter; an empty file
// passes) hold no byte below 9. Throws IoError when the file cannot be opened for reading.
bool IsTextFile(const QString &path);

// The file as text: UTF-8 unless a byte-order mark names another encoding; bytes that are not valid
// UTF-8 are read as Latin-1. With maxBytes >= 0 at most that many bytes are read, cut back to the last
// whole character; *cut (may be null) tells whether the file went on. Throws IoError when the file
// cannot be read.
QString ReadTextFile(const QString &path, qint64 maxBytes = -1, bool *cut = nullptr);
