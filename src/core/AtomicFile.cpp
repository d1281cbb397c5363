/*
 * Writes a file so that the result is either the whole new content or the old file unchanged, and
 * reads a whole file; any failure becomes an IoError naming the path.
 */
#include "AtomicFile.h"

#include "Errors.h"

#include <QFile>
#include <QSaveFile>

void WriteFileAtomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw IoError(QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString()));
    if (file.write(bytes) != bytes.size()) {
        // The error text is taken before cancelWriting, which discards the temporary file.
        const QString error = file.errorString();
        file.cancelWriting();
        throw IoError(QStringLiteral("Cannot write \"%1\": %2").arg(path, error));
    }
    // QSaveFile moves the written data into place only on commit, so any earlier failure leaves
    // the old file as it was.
    if (!file.commit())
        throw IoError(QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString()));
}

QByteArray ReadWholeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw IoError(QStringLiteral("Cannot read \"%1\": %2").arg(path, file.errorString()));
    return file.readAll();
}
