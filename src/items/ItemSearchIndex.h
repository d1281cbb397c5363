#pragma once
#include "core/text/SearchFolding.h"

#include <vector>

class ItemTable;

// The folded text of every item (its caption and content, SearchFolding.h) by stored row, so that a
// filter typed into the list compares against ready texts on every keystroke. Made on the first search and
// kept in step with the table by its owner (ItemListProxy), row by row; Latin-1 texts fold through a
// table, about one byte per character kept.
class ItemSearchIndex
{
public:
    bool isBuilt() const { return m_built; }
    void build(const ItemTable &table);
    void clear();

    // Only while built; stored rows as the table has them after (insert, update) or before (remove) the change.
    void insertRows(const ItemTable &table, int first, int count);
    void updateRow(const ItemTable &table, int storedRow);
    void removeRows(int first, int count);

    const FoldedText &at(int storedRow) const { return m_texts[size_t(storedRow)]; }
    int size() const { return int(m_texts.size()); }
    // Bytes the folded texts take, their bookkeeping included.
    qint64 memoryBytes() const;

private:
    static FoldedText foldRow(const ItemTable &table, int storedRow);

    std::vector<FoldedText> m_texts;
    bool m_built = false;
};
