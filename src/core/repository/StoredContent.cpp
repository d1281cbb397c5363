#include "core/repository/StoredContent.h"

#include "core/Errors.h"
#include "core/files/Scrambler.h"

#include <QFile>
#include <QtDebug>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno != 0 ? errno : EIO));
}

// Reads exactly size bytes at offset; false on an error or an early end.
bool readAt(int fd, qint64 offset, char *out, qsizetype size)
{
    while (size > 0) {
        errno = 0;
        const ssize_t n = ::pread(fd, out, size_t(size), off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        out += n;
        offset += n;
        size -= n;
    }
    return true;
}
} // namespace

ContentFile::~ContentFile()
{
    ::close(m_fd);
}

std::shared_ptr<ContentFile> ContentFile::open(const QString &path)
{
    // Opened without waiting, and kept only when it is a regular file: a FIFO or a device in its place
    // would block the program.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw IoError(QStringLiteral("Cannot read \"%1\": %2").arg(path, systemError()));
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        throw IoError(QStringLiteral("Cannot read \"%1\": it is not a regular file").arg(path));
    }
    return std::shared_ptr<ContentFile>(new ContentFile(fd, path));
}

QByteArray ContentFile::readAll() const
{
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        throw IoError(QStringLiteral("Cannot read \"%1\": %2").arg(m_path, systemError()));
    QByteArray bytes(qsizetype(st.st_size), Qt::Uninitialized);
    if (!readAt(m_fd, 0, bytes.data(), bytes.size()))
        throw IoError(QStringLiteral("Cannot read \"%1\": %2").arg(m_path, systemError()));
    return bytes;
}

bool ContentFile::read(qint64 offset, qsizetype size, quint16 state, char *out, QString *error) const
{
    if (!readAt(m_fd, offset, out, size)) {
        if (error)
            *error = systemError();
        return false;
    }
    ScramblerKey key = DataFileKey();
    key.start = state;
    UnscrambleBytes(reinterpret_cast<const uint8_t *>(out), size_t(size), reinterpret_cast<uint8_t *>(out), key, size_t(size));
    return true;
}

QByteArray StoredContent::bytes(qsizetype count) const
{
    qsizetype size = byteSize();
    if (count >= 0 && count < qsizetype(units))
        size = wide ? count * 2 : count;
    QByteArray out(size, Qt::Uninitialized);
    QString error;
    if (!file->read(offset, size, state, out.data(), &error)) {
        qWarning().noquote() << "An item's content cannot be read from" << file->path() << "at" << offset << ":" << error;
        return QByteArray();
    }
    return out;
}
