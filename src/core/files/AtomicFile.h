#pragma once
#include <QByteArray>
#include <QSaveFile>
#include <QString>

// Writes a file through a temporary file and a rename, unbuffered, so that a crash, a full disk or a file
// size limit never leaves a half-written file: either the old content or the new one is on disk. Every
// write checks that all bytes went out; a short write fails at once with the system's reason. Through
// Qt 6.4's buffer a short write would pass for success and a cut-off file would be committed.
class AtomicFileWriter
{
public:
    // Opens the temporary file beside path. Throws IoError.
    explicit AtomicFileWriter(const QString &path);
    // An uncommitted writer removes its temporary file; the old file stays as it was.
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter &) = delete;
    AtomicFileWriter &operator=(const AtomicFileWriter &) = delete;

    // Writes all of data. Throws IoError (the temporary file is removed then).
    void write(const char *data, qint64 size);
    void write(const QByteArray &bytes) { write(bytes.constData(), bytes.size()); }
    // Renames the finished file into place. Throws IoError.
    void commit();
    // Drops what was written; the old file stays.
    void cancel();

private:
    [[noreturn]] void fail(const QString &reason);

    QString m_path;
    QSaveFile m_file;
    bool m_done = false;
};

// The whole file at once, through AtomicFileWriter. Throws IoError with the system's message; the old file
// then stays as it was.
void WriteFileAtomically(const QString &path, const QByteArray &bytes);

// Reads a whole file; throws IoError when it exists but cannot be read.
QByteArray ReadWholeFile(const QString &path);
