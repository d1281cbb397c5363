#pragma once
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <functional>
#include <memory>

// A repository file held open for reading contents by offset. The repository is replaced by a rename,
// never rewritten in place, so the bytes behind an open file never change: a content found at load time
// reads back the same for as long as anything refers to it, also after a compaction renamed the file.
class ContentFile
{
public:
    ~ContentFile();
    ContentFile(const ContentFile &) = delete;
    ContentFile &operator=(const ContentFile &) = delete;

    // Opens path for reading. Throws IoError.
    static std::shared_ptr<ContentFile> open(const QString &path);
    // The whole file as it was opened. Throws IoError.
    QByteArray readAll() const;
    // size scrambled bytes at offset, unscrambled from the scrambler state there, into out. Thread-safe
    // (positioned reads). False, with the reason in error, when they cannot be read.
    bool read(qint64 offset, qsizetype size, quint16 state, char *out, QString *error) const;
    // The same a piece at a time into a buffer of at most pieceSize bytes, handing each piece to
    // take(data, size), which returns false to stop early. False when a piece cannot be read (error says
    // why) or take stopped.
    bool readPieces(qint64 offset, qsizetype size, quint16 state, qsizetype pieceSize,
                    const std::function<bool(const char *, qsizetype)> &take, QString *error) const;
    const QString &path() const { return m_path; }

private:
    ContentFile(int fd, const QString &path) : m_fd(fd), m_path(path) {}
    int m_fd;
    QString m_path;
};

// A content left in the repository file: where its code units lie (Latin-1 bytes, or UTF-16 LE when
// wide), the scrambler state at their first byte, and the hash the duplicate test uses, taken while the
// file was loaded. Immutable; shared between the copies of a record.
struct StoredContent
{
    std::shared_ptr<const ContentFile> file;
    qint64 offset = 0;
    std::size_t hash = 0;
    quint32 units = 0; // characters
    quint16 state = 0;
    bool wide = false;

    qsizetype byteSize() const { return wide ? qsizetype(units) * 2 : qsizetype(units); }
    // The first count characters' bytes as kept (all of them when count is -1 or larger). A content that
    // cannot be read any more (an I/O error) gives empty bytes and a warning in the log.
    QByteArray bytes(qsizetype count = -1) const;
    // Whether the content is exactly text, read a piece at a time and stopping at the first difference.
    bool equals(QStringView text) const;
};

// Contents of at least this many bytes stay in the repository file when it is loaded; shorter ones are
// kept in memory, where a pointer to them would cost as much as their bytes.
constexpr qsizetype kContentKeptOnDiskFrom = 192;
