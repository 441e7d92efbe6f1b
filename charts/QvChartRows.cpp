/*
 * Keeps a board's rows in drawing order beside their border heights and the running sums of those
 * heights, and answers repaint and mouse queries on them. Clear starts a new list, and each Append
 * then adds one row and keeps the three lists the same length and index for index. Positions are
 * found by halving only while the ordered flag holds, and BorderNear falls back to a walk of every
 * border otherwise.
 */
#include "QvChartRows.h"

#include "QvTree.h"

#include <algorithm>
#include <cstdlib>

void QvChartRows::Clear(int rows)
{
    // Made for the rows to come, and no more: a board of a million rows
    // would otherwise keep room for another half million.
    m_rows = {};
    m_rows.reserve(size_t(rows));
    m_heights = {};
    m_heights.reserve(rows);
    m_borders = {};
    m_borders.reserve(size_t(rows));
    m_bOrdered = true;
}

void QvChartRows::Append(QvTree* row, int border)
{
    // Once a row has a negative height or a negative border, the flag stays false until the next
    // Clear.
    m_bOrdered = m_bOrdered && row->m_nHeight >= 0 && border >= 0;
    m_rows.push_back(row);
    m_heights.append(border);
    // Borders 10, 0 and 5 give the sums 10, 10 and 15, so a hidden row shares the border of the
    // row before it.
    m_borders.push_back((m_borders.empty() ? 0 : m_borders.back()) + border);
}

int QvChartRows::FirstEndingAtOrBelow(int y) const
{
    // partition_point needs every row that ends above y to come before every row that does not,
    // which the ordered flag guarantees.
    const auto first = std::partition_point(m_rows.begin(), m_rows.end(),
                                            [y](const QvTree* row) { return row->m_nBottom < y; });
    return static_cast<int>(first - m_rows.begin());
}

int QvChartRows::BorderNear(int y, int firstBorder, int reach) const
{
    if (!m_bOrdered) {
        for (size_t i = 0; i < m_borders.size(); ++i) {
            if (std::abs(y - (firstBorder + m_borders[i])) <= reach)
                return static_cast<int>(i);
        }
        return -1;
    }
    // lower_bound gives the first border not above y - reach, and with equal sums it gives the
    // first of them, as the walk above would. For example, with firstBorder 100, sums 10, 20 and
    // 30, y 125 and reach 3, the search looks for 22 and finds 30; 130 lies beyond 128, so the
    // result is -1.
    const auto first = std::lower_bound(m_borders.begin(), m_borders.end(), y - reach - firstBorder);
    if (first == m_borders.end() || firstBorder + *first > y + reach)
        return -1;
    return static_cast<int>(first - m_borders.begin());
}
