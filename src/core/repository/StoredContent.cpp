/*
 * Reads item contents from an open repository file by offset and unscrambles them from the
 * scrambler state given for their first byte. ContentFile owns one read-only descriptor, and every
 * read goes through readAt's positioned reads, so the descriptor's file position is never shared
 * state. StoredContent asks for the whole content at once in bytes, or streams it piece by piece
 * through readPieces in equals, where the scrambler state is carried from one piece to the next.
 */
#include "core/repository/StoredContent.h"

#include "core/Errors.h"
#include "core/files/Scrambler.h"

#include <QFile>
#include <QtDebug>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString systemError()
{
    // An errno of zero means the failing call gave no reason; EIO still yields a readable message.
    return QString::fromLocal8Bit(std::strerror(errno != 0 ? errno : EIO));
}

// Reads exactly size bytes at offset; false on an error or an early end.
bool readAt(int fd, qint64 offset, char *out, qsizetype size)
{
    while (size > 0) {
        // Cleared so that the error reported belongs to this read alone.
        errno = 0;
        // Because pread takes an explicit offset and leaves the file position alone, several
        // threads can read from the same descriptor.
        const ssize_t n = ::pread(fd, out, size_t(size), off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // An early end of file has no errno of its own, so EIO is set for the caller's
            // message.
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
    // fstat on the descriptor checks the file that was actually opened, not whatever the path
    // names by now.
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
    // The buffer is sized from the file as it is now; if the file is shorter than that, readAt
    // fails.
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
    UnscrambleRangeInPlace(reinterpret_cast<uint8_t *>(out), size, state);
    return true;
}

bool ContentFile::readPieces(qint64 offset, qsizetype size, quint16 state, qsizetype pieceSize,
                             const std::function<bool(const char *, qsizetype)> &take, QString *error) const
{
    // One buffer is reused for every piece. For a 300-byte content with 1 MiB pieces it holds 300
    // bytes, and a size of 0 gives an empty buffer, no loop and true.
    QByteArray piece(std::min(size, pieceSize), Qt::Uninitialized);
    while (size > 0) {
        const qsizetype n = std::min(size, pieceSize);
        if (!readAt(m_fd, offset, piece.data(), n)) {
            if (error)
                *error = systemError();
            return false;
        }
        // Each piece continues unscrambling from where the previous piece left the state, as
        // though the whole range had been read at once.
        state = UnscrambleRangeInPlace(reinterpret_cast<uint8_t *>(piece.data()), n, state);
        // Stopping here leaves error untouched, so a caller can tell a mismatch from a failed
        // read.
        if (!take(piece.constData(), n))
            return false;
        offset += n;
        size -= n;
    }
    return true;
}

bool StoredContent::equals(QStringView text) const
{
    // units counts UTF-16 code units, as QStringView's size does, so a length mismatch is decided
    // without any read.
    if (text.size() != qsizetype(units))
        return false;
    // Pieces of a whole number of characters, so that a wide one is never split.
    constexpr qsizetype kPiece = qsizetype(1) << 20;
    qsizetype at = 0;
    QString error;
    // 1 MiB is even, so a wide piece of 1048576 bytes holds exactly 524288 whole characters.
    const bool same = file->readPieces(offset, byteSize(), state, kPiece, [&](const char *data, qsizetype size) {
        const qsizetype count = wide ? size / 2 : size;
        const QStringView expected = text.mid(at, count);
        at += count;
        if (wide)
            return QStringView(reinterpret_cast<const QChar *>(data), count) == expected;
        return QLatin1StringView(data, count) == expected;
    }, &error);
    if (!same && !error.isEmpty())
        qWarning().noquote() << "An item's content cannot be read from" << file->path() << "at" << offset << ":" << error;
    return same;
}

QByteArray StoredContent::bytes(qsizetype count) const
{
    qsizetype size = byteSize();
    // For example, a wide content with 10 units and a count of 3 reads 6 bytes, while a count of
    // -1 or 10 reads all 20.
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
