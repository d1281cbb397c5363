#pragma once
#include <QByteArray>
#include <QMetaObject>
#include <QString>

#include <climits>
#include <cstdint>
#include <vector>

class ItemTable;

// The repository file is rewritten after every change, and most changes touch the last record (a capture
// appends it, then marks it used). This keeps the file's bytes, already scrambled, with the scrambler
// state after each record, and follows the table's change signals to know the first record changed since
// the last save: only the records from there on are encoded and scrambled again. The bytes are always
// those a full encode gives; whenever anything is unclear (a reset, another table or file) it encodes all.
class RepositorySaveCache
{
public:
    RepositorySaveCache() = default;
    ~RepositorySaveCache();
    RepositorySaveCache(const RepositorySaveCache &) = delete;
    RepositorySaveCache &operator=(const RepositorySaveCache &) = delete;

    // The scrambled file content for table, to be written to path.
    const QByteArray &fileBytes(const ItemTable &table, const QString &path);
    // The next call encodes everything.
    void invalidate() { m_valid = false; }
    // The first stored row the last call encoded (the row count when it only wrote the trailer again).
    int lastEncodedFrom() const { return m_lastEncodedFrom; }

private:
    void follow(const ItemTable &table);
    void stopFollowing();
    void markChanged(int storedRow);

    const ItemTable *m_table = nullptr;
    std::vector<QMetaObject::Connection> m_connections;
    QString m_path;
    bool m_valid = false;
    int m_changedFrom = 0; // the first stored row that may differ from the bytes kept
    int m_lastEncodedFrom = 0;
    QByteArray m_bytes;                // header, records and trailer, scrambled
    qsizetype m_headerEnd = 0;
    uint16_t m_stateAfterHeader = 0;
    std::vector<qsizetype> m_recordEnd; // per stored row: the offset after its record
    std::vector<uint16_t> m_stateAfter; // per stored row: the scrambler state after its record
};
