/*
 * Streams a snapshot of item records into a new repository file: a header, each encoded record,
 * then a trailer with the record count, the next ID, the last journal sequence and a checksum.
 * PieceWriter gathers plain bytes in a buffer of about a megabyte. Each flush adds the bytes to a
 * running checksum, scrambles them and hands them to the atomic writer. The scrambler state
 * carries over from piece to piece, so the file is one scrambled stream that reads back from the
 * key's start. WriteRepositoryGeneration then renames the existing file to the previous name,
 * commits the temporary file and syncs the folder.
 */
#include "core/repository/RepositoryGeneration.h"

#include "core/files/AtomicFile.h"
#include "core/Errors.h"
#include "core/repository/RepositoryJournal.h"
#include "core/repository/RepositoryLoader.h"
#include "core/repository/RepositoryPacket.h"
#include "core/files/Scrambler.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
constexpr qsizetype kPieceSize = qsizetype(1) << 20;

// Checksums, scrambles and writes the plain bytes gathered so far.
class PieceWriter
{
public:
    explicit PieceWriter(AtomicFileWriter &file) : m_file(file) { m_piece.reserve(kPieceSize + 4096); }

    char *room(qsizetype bytes)
    {
        // A piece is flushed only when it already holds something. A record larger than the piece
        // size therefore still gets one contiguous piece, which simply grows past the reserve.
        if (m_piece.size() + bytes > kPieceSize && !m_piece.isEmpty())
            flush();
        const qsizetype at = m_piece.size();
        m_piece.resize(at + bytes);
        return m_piece.data() + at;
    }
    // room() reserves the worst case. The encoder returns where it really stopped, and the piece
    // is cut back to that end before the next record is placed.
    void used(char *end) { m_piece.resize(end - m_piece.constData()); }
    quint32 crc() const { return m_crc; }
    void flush()
    {
        // The checksum is taken over the plain bytes before scrambling, so a reader checks it
        // after unscrambling.
        m_crc = ItemPacketChecksum(m_crc, m_piece.constData(), m_piece.size());
        m_state = ScrambleRangeInPlace(reinterpret_cast<uint8_t *>(m_piece.data()), m_piece.size(), m_state);
        m_file.write(m_piece);
        m_piece.resize(0);
    }
    // The trailer's checksum covers every byte before it, which flush() has counted.
    void trailer(quint32 count, quint32 nextId, quint64 journalSeq)
    {
        flush();
        m_piece.resize(kItemPacketTrailerSize);
        EncodeItemPacketTrailer(count, nextId, journalSeq, m_crc, m_piece.data());
        m_state = ScrambleRangeInPlace(reinterpret_cast<uint8_t *>(m_piece.data()), m_piece.size(), m_state);
        m_file.write(m_piece);
        m_piece.resize(0);
    }

private:
    AtomicFileWriter &m_file;
    QByteArray m_piece;
    quint32 m_crc = 0;
    // Starts at the key's start and is never reset, so header, records and trailer are scrambled
    // as one continuous stream.
    uint16_t m_state = DataFileKey().start;
};
} // namespace

void WriteRepositoryGeneration(const QString &repositoryPath, const std::vector<std::shared_ptr<const ItemRecord>> &records,
                               int nextId, quint64 journalSeq)
{
    const RepositoryFiles files = RepositoryFiles::of(repositoryPath);
    AtomicFileWriter file(repositoryPath);
    PieceWriter out(file);
    const QByteArray header = EncodeItemPacketHeader();
    std::memcpy(out.room(header.size()), header.constData(), size_t(header.size()));
    for (const auto &record : records)
        out.used(EncodeItemRecord(*record, out.room(MaxEncodedRecordSize(*record))));
    // The trailer's count and next ID are narrowed to 32 bits as the packet format stores them.
    out.trailer(quint32(records.size()), quint32(nextId), journalSeq);
    // The generation in place is kept as the previous one. Should the process end between the two renames,
    // the loader takes the previous generation and the journal, which hold the same items.
    if (QFileInfo::exists(repositoryPath)
        && std::rename(QFile::encodeName(repositoryPath).constData(), QFile::encodeName(files.previous).constData()) != 0)
        throw IoError(QStringLiteral("Cannot rename \"%1\": %2").arg(repositoryPath, QString::fromLocal8Bit(std::strerror(errno))));
    // The rename above has already moved the old file to the previous name. Committing only now
    // means a failed rename leaves the temporary file uncommitted.
    file.commit();
    SyncFolderOf(repositoryPath);
}
