/*
 * Opens a libzip archive or throws an IoError. The message names the path, says "create" or "open"
 * depending on ZIP_CREATE, and carries libzip's text for the error code.
 */
#include "core/files/ZipOpen.h"

#include "core/Errors.h"

#include <QFile>

zip_t *OpenZipOrThrow(const QString &path, int flags)
{
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), flags, &error);
    if (archive)
        return archive;
    zip_error_t ze;
    zip_error_init_with_code(&ze, error);
    const QString message = QString::fromUtf8(zip_error_strerror(&ze));
    zip_error_fini(&ze);
    const QString verb = (flags & ZIP_CREATE) ? QStringLiteral("create") : QStringLiteral("open");
    throw IoError(QStringLiteral("Cannot %1 \"%2\": %3").arg(verb, path, message));
}
