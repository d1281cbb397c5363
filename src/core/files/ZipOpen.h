#pragma once
#include <QString>

#include <zip.h>

// Opens a ZIP archive with libzip's flags (ZIP_RDONLY, ZIP_CREATE | ZIP_TRUNCATE, ...). Throws IoError
// with libzip's message when it cannot; the caller closes or discards the archive.
zip_t *OpenZipOrThrow(const QString &path, int flags);
