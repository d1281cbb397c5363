#pragma once
#include <QByteArray>
#include <QString>

#include "core/files/FolderHandle.h"
#include "core/files/OwnerOnly.h"

// Writes a file through a temporary file and a rename, unbuffered, so that a crash, a full disk or a file
// size limit never leaves a half-written file: either the old content or the new one is on disk. Every
// write checks that all bytes went out; a short write fails at once with the system's reason.
// The temporary file is made beside the target with mode 0600 (whatever the umask) and renamed over the
// target's name: a symbolic link standing there is replaced, never written through.
class AtomicFileWriter
{
public:
    // Opens the temporary file beside path (the folder's own path may pass through links). Throws IoError.
    explicit AtomicFileWriter(const QString &path, mode_t mode = kOwnerFileMode);
    // The file name inside an open folder. Throws IoError.
    AtomicFileWriter(const FolderHandle &folder, const QString &name, mode_t mode = kOwnerFileMode);
    // An uncommitted writer removes its temporary file; the old file stays as it was.
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter &) = delete;
    AtomicFileWriter &operator=(const AtomicFileWriter &) = delete;

    // Writes all of data. Throws IoError (the temporary file is removed then).
    void write(const char *data, qint64 size);
    void write(const QByteArray &bytes) { write(bytes.constData(), bytes.size()); }
    // Moves the write position forward by bytes without writing them: they read as zeros and take no room
    // (a hole), so a sparse file stays sparse. Throws IoError.
    void skip(qint64 bytes);
    // Renames the finished file into place. Throws IoError.
    void commit();
    // Drops what was written; the old file stays.
    void cancel();

private:
    void openTemporary(mode_t mode);
    [[noreturn]] void fail(int error);

    FolderHandle m_folder;
    QString m_name;
    QByteArray m_temporary;
    QString m_path;
    int m_fd = -1;
    bool m_done = false;
};

// The whole file at once, through AtomicFileWriter. Throws IoError with the system's message; the old file
// then stays as it was.
void WriteFileAtomically(const QString &path, const QByteArray &bytes);

// Reads a whole file; throws IoError when it exists but cannot be read.
QByteArray ReadWholeFile(const QString &path);
