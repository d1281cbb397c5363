#include "core/files/AtomicFile.h"

#include "core/Errors.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Qt's error text, or the system's own when Qt has none to give ("Unknown error" tells the user nothing).
QString reasonOf(const QFileDevice &file, int systemError)
{
    const QString text = file.errorString();
    if (!text.isEmpty() && text != QLatin1String("Unknown error"))
        return text;
    return QString::fromLocal8Bit(std::strerror(systemError != 0 ? systemError : EIO));
}
}

AtomicFileWriter::AtomicFileWriter(const QString &path) : m_path(path), m_file(path)
{
    errno = 0;
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        m_done = true;
        throw IoError(QStringLiteral("Cannot write \"%1\": %2").arg(path, reasonOf(m_file, errno)));
    }
}

AtomicFileWriter::~AtomicFileWriter()
{
    if (!m_done)
        cancel();
}

void AtomicFileWriter::cancel()
{
    if (m_done)
        return;
    m_done = true;
    m_file.cancelWriting();
    m_file.commit(); // removes the temporary file; the old file stays as it was
}

void AtomicFileWriter::fail(const QString &reason)
{
    cancel();
    throw IoError(QStringLiteral("Cannot write \"%1\": %2").arg(m_path, reason));
}

void AtomicFileWriter::write(const char *data, qint64 size)
{
    qint64 written = 0;
    while (written < size) {
        errno = 0;
        const qint64 n = m_file.write(data + written, size - written);
        if (n <= 0)
            fail(reasonOf(m_file, errno));
        // A short write leaves no system error; the write that follows it reports the cause.
        written += n;
    }
}

void AtomicFileWriter::commit()
{
    errno = 0;
    // On the disk before the rename makes it the file: a crash never leaves a renamed empty file.
    if (::fdatasync(m_file.handle()) != 0)
        fail(reasonOf(m_file, errno));
    m_done = true;
    if (!m_file.commit())
        throw IoError(QStringLiteral("Cannot write \"%1\": %2").arg(m_path, reasonOf(m_file, errno)));
}

void WriteFileAtomically(const QString &path, const QByteArray &bytes)
{
    AtomicFileWriter file(path);
    file.write(bytes);
    file.commit();
}

QByteArray ReadWholeFile(const QString &path)
{
    // Opened without waiting, and read only when it is a regular file: a FIFO or a device in a file's
    // place would block the program at its open or read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw IoError(QStringLiteral("Cannot read \"%1\": %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        throw IoError(QStringLiteral("Cannot read \"%1\": it is not a regular file").arg(path));
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw IoError(QStringLiteral("Cannot read \"%1\": %2").arg(path, file.errorString()));
    }
    return file.readAll();
}
