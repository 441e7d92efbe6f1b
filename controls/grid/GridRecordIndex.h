#pragma once

#include <QHash>

#include <vector>

struct ItemData;

// The row of each record made for a grid row (CGridRowRecord::Own), kept up
// as rows are inserted, removed and reordered, so that a record's row is
// found in one look-up instead of a walk over the rows: an edit looks its
// row up again at each step, since callbacks may move or remove it. Records
// are only compared by address, never read, so a record that is gone finds
// no row.
class CGridRecordIndex
{
public:
    void Add(const ItemData* item, int row);
    // The record's row, -1 when no row holds it.
    int Find(const ItemData* item) const;

    void Remove(const ItemData* item);

    // A row was inserted at row: the records at it and below move down.
    void RowInserted(int row);
    // The row was removed: the records below it move up.
    void RowRemoved(int row);
    // Rows moved: the record of old row r is now at newRowOf[r] (every
    // record left in the index has a place there).
    void Renumber(const std::vector<int>& newRowOf);
    void Clear();

private:
    QHash<const ItemData*, int> m_rows;
};
