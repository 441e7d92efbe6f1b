#pragma once

#include <QList>

#include <vector>

class QvTree;

// The rows of a board in drawing order (depth first, each row before its
// children), as the last layout placed them, with the running sums of their
// border heights. The layout appends them once per change; a repaint then
// finds the rows in view and a mouse position finds the border under it by
// halving, instead of walking every row.
class QvChartRows
{
public:
    // Empties the list, with room for the rows that will be appended.
    void Clear(int rows = 0);
    // The next row in drawing order; border is how far its lower border
    // lies below the one before (0 for a hidden row).
    void Append(QvTree* row, int border);

    int Count() const { return static_cast<int>(m_rows.size()); }
    QvTree* Row(int index) const { return m_rows[static_cast<size_t>(index)]; }
    // The border heights, one per row.
    const QList<int>& Heights() const { return m_heights; }
    // The sum of the border heights of rows 0 to index.
    int HeightsThrough(int index) const { return m_borders[static_cast<size_t>(index)]; }

    // Whether no row has a negative height, so that every row lies at or
    // below the one before it and every border at or below the one before.
    // Only then can rows and borders be found by halving; otherwise the
    // callers walk them all.
    bool Ordered() const { return m_bOrdered; }

    // The first row whose bottom lies at or below y (every row before it
    // ends above y); Count() when there is none. Needs Ordered().
    int FirstEndingAtOrBelow(int y) const;

    // The first border within reach of y, border i lying at
    // firstBorder + the heights of rows 0 to i; -1 when none is.
    int BorderNear(int y, int firstBorder, int reach) const;

private:
    std::vector<QvTree*> m_rows;
    QList<int> m_heights;
    // The running sums of m_heights.
    std::vector<int> m_borders;
    bool m_bOrdered = true;
};
