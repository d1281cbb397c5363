#include "core/files/AtomicFile.h"

#include "core/Errors.h"

#include <QFile>
#include <QSaveFile>

void WriteFileAtomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // Unbuffered, so that a short write (file size limit, disk full) is seen here: through the buffer
    // Qt 6.4 takes a short write for success and commits a cut-off file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw IoError(QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString()));
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0) {
            // A short write leaves no system error; the write that follows it reports the cause.
            const QString error = file.errorString();
            file.cancelWriting();
            file.commit(); // removes the temporary file; the old file stays as it was
            throw IoError(QStringLiteral("Cannot write \"%1\": %2").arg(path, error));
        }
        written += n;
    }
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
