/*
 * Keeps a hash from record address to row, and shifts every stored row as rows are inserted,
 * removed or renumbered, so Find is a single look-up.
 */
#include "grid/GridRecordIndex.h"

void CGridRecordIndex::Add(const ItemData* item, int row)
{
    m_rows.insert(item, row);
}

int CGridRecordIndex::Find(const ItemData* item) const
{
    return m_rows.value(item, -1);
}

void CGridRecordIndex::RowInserted(int row)
{
    // A record at the inserted row itself moves down too: inserting at 2 takes rows 2 and 5 to 3
    // and 6.
    for (int& at : m_rows) {
        if (at >= row)
            ++at;
    }
}

void CGridRecordIndex::Remove(const ItemData* item)
{
    m_rows.remove(item);
}

void CGridRecordIndex::RowRemoved(int row)
{
    for (int& at : m_rows) {
        if (at > row)
            --at;
    }
}

void CGridRecordIndex::Renumber(const std::vector<int>& newRowOf)
{
    for (int& at : m_rows)
        at = newRowOf[size_t(at)];
}

void CGridRecordIndex::Clear()
{
    m_rows.clear();
}
