#include "core/files/AtomicFile.h"

#include "core/Errors.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString systemMessage(int error)
{
    return QString::fromLocal8Bit(std::strerror(error != 0 ? error : EIO));
}
}

AtomicFileWriter::AtomicFileWriter(const QString &path, mode_t mode) : m_path(path)
{
    const QFileInfo info(path);
    m_name = info.fileName();
    try {
        m_folder = FolderHandle::open(info.absolutePath());
        m_folder.checkName(m_name);
    } catch (const IoError &e) {
        m_done = true;
        throw IoError(QStringLiteral("Cannot write \"%1\": %2").arg(path, e.message()));
    }
    openTemporary(mode);
}

AtomicFileWriter::AtomicFileWriter(const FolderHandle &folder, const QString &name, mode_t mode)
    : m_name(name), m_path(folder.path() + name)
{
    try {
        folder.checkName(name);
        m_folder = folder.duplicate(); // a handle of its own: the writer may outlive the caller's
    } catch (const IoError &) {
        m_done = true;
        throw;
    }
    openTemporary(mode);
}

void AtomicFileWriter::openTemporary(mode_t mode)
{
    const QByteArray base = QFile::encodeName(m_name).left(200);
    for (int attempt = 0; attempt < 100; ++attempt) {
        m_temporary = base + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".part";
        m_fd = ::openat(m_folder.fd(), m_temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (m_fd >= 0 || errno != EEXIST)
            break;
    }
    if (m_fd < 0) {
        m_done = true;
        throw IoError(QStringLiteral("Cannot write \"%1\": %2").arg(m_path, systemMessage(errno)));
    }
    // The umask may have taken rights away; the mode is exactly what was asked for.
    ::fchmod(m_fd, mode);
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
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    ::unlinkat(m_folder.fd(), m_temporary.constData(), 0); // the old file stays as it was
}

void AtomicFileWriter::fail(int error)
{
    cancel();
    throw IoError(QStringLiteral("Cannot write \"%1\": %2").arg(m_path, systemMessage(error)));
}

void AtomicFileWriter::write(const char *data, qint64 size)
{
    if (m_done)
        throw IoError(QStringLiteral("Cannot write \"%1\": %2").arg(m_path, systemMessage(EBADF)));
    qint64 written = 0;
    while (written < size) {
        const ssize_t n = ::write(m_fd, data + written, size_t(size - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            fail(n < 0 ? errno : ENOSPC);
        // A short write leaves no system error; the write that follows it reports the cause.
        written += n;
    }
}

void AtomicFileWriter::skip(qint64 bytes)
{
    if (m_done)
        throw IoError(QStringLiteral("Cannot write \"%1\": %2").arg(m_path, systemMessage(EBADF)));
    const off_t at = ::lseek(m_fd, 0, SEEK_CUR);
    // The file's length covers the hole at once, so a hole at the end is kept too.
    if (at < 0 || ::ftruncate(m_fd, at + bytes) != 0 || ::lseek(m_fd, at + bytes, SEEK_SET) < 0)
        fail(errno);
}

void AtomicFileWriter::commit()
{
    if (m_done)
        throw IoError(QStringLiteral("Cannot write \"%1\": %2").arg(m_path, systemMessage(EBADF)));
    // On the disk before the rename makes it the file: a crash never leaves a renamed empty file.
    if (::fdatasync(m_fd) != 0)
        fail(errno);
    if (::close(m_fd) != 0) {
        m_fd = -1;
        fail(errno);
    }
    m_fd = -1;
    // renameat replaces whatever entry has the name, a link included, and never follows it.
    if (::renameat(m_folder.fd(), m_temporary.constData(), m_folder.fd(), QFile::encodeName(m_name).constData()) != 0)
        fail(errno);
    m_done = true;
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
