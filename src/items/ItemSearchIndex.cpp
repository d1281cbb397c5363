/*
 * Keeps one FoldedText per stored row of the item table, in stored-row order, so that entry r
 * always matches table row r. build fills every row at once; insertRows, updateRow and removeRows
 * then patch single rows as the table changes, and do nothing until build has run. foldRow reads a
 * record's caption and content, whether wide or Latin-1, in memory or on disk, and hands both to
 * FoldedText::fromParts.
 */
#include "ItemSearchIndex.h"

#include "core/repository/ItemTable.h"

FoldedText ItemSearchIndex::foldRow(const ItemTable &table, int storedRow)
{
    const ItemValues &values = table.storedRecord(storedRow).values;
    const QString &caption = values.text(fCaption);
    if (values.contentOnDisk()) {
        const QByteArray bytes = values.contentBytes();
        // Wide content on disk is read as two bytes per character, so 10 bytes give 5 characters.
        if (values.contentIsWide())
            return FoldedText::fromParts(caption, QStringView(reinterpret_cast<const QChar *>(bytes.constData()), bytes.size() / 2));
        return FoldedText::fromParts(caption, QLatin1StringView(bytes));
    }
    if (values.contentIsWide())
        return FoldedText::fromParts(caption, values.contentWide());
    return FoldedText::fromParts(caption, values.contentLatin1());
}

void ItemSearchIndex::build(const ItemTable &table)
{
    const int count = table.storedCount();
    m_texts.clear();
    m_texts.reserve(size_t(count));
    for (int r = 0; r < count; ++r)
        m_texts.push_back(foldRow(table, r));
    m_built = true;
}

void ItemSearchIndex::clear()
{
    // Swapping with an empty vector also frees the capacity, which memoryBytes counts, so a
    // cleared index reports zero.
    std::vector<FoldedText>().swap(m_texts);
    m_built = false;
}

void ItemSearchIndex::insertRows(const ItemTable &table, int first, int count)
{
    if (!m_built)
        return;
    // Blank slots are opened first so that the rows after first shift up by count; each slot is
    // then folded from the table, which already holds the new rows.
    m_texts.insert(m_texts.begin() + first, size_t(count), FoldedText());
    for (int r = first; r < first + count; ++r)
        m_texts[size_t(r)] = foldRow(table, r);
}

void ItemSearchIndex::updateRow(const ItemTable &table, int storedRow)
{
    if (m_built && storedRow >= 0 && storedRow < size())
        m_texts[size_t(storedRow)] = foldRow(table, storedRow);
}

void ItemSearchIndex::removeRows(int first, int count)
{
    if (m_built)
        m_texts.erase(m_texts.begin() + first, m_texts.begin() + first + count);
}

qint64 ItemSearchIndex::memoryBytes() const
{
    // Each text's own block carries a header of about 24 bytes (QArrayData) beside its characters.
    qint64 bytes = qint64(m_texts.capacity() * sizeof(FoldedText));
    // For example, a text of 100 bytes adds 125 (its bytes, one more and the header); an empty
    // text adds nothing beyond its slot.
    for (const FoldedText &t : m_texts)
        if (t.byteSize() > 0)
            bytes += t.byteSize() + 1 + 24;
    return bytes;
}
