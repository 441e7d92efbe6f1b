#include "text/TreeFromRows.h"

#include "text/TreeItems.h"

#include <QHash>
#include <QList>
#include <QTreeWidget>

#include <algorithm>

namespace {

constexpr qsizetype kNoRow = -1;
// The level of a row that a walk up its parents has passed and not yet
// finished; 0 is a level not known yet.
constexpr int kOnWalk = -1;

// The level of every row (top level 1) as the parents give it, found by
// walking up from each row to one whose level is known, not by a recursion
// per level: a menu's depth comes from its data. A walk that comes round to
// a row it passed has found a ring; the ring is cut at its least number,
// whose row goes to the top level, and the walk starts again.
std::vector<int> LevelsCuttingRings(const std::vector<int>& numbers, std::vector<qsizetype>& parents)
{
    const qsizetype count = static_cast<qsizetype>(parents.size());
    std::vector<int> levels(parents.size(), 0);
    std::vector<qsizetype> walk;
    for (qsizetype start = 0; start < count; ++start) {
        for (;;) {
            walk.clear();
            qsizetype row = start;
            while (row != kNoRow && levels[row] == 0) {
                levels[row] = kOnWalk;
                walk.push_back(row);
                row = parents[row];
            }
            if (row != kNoRow && levels[row] == kOnWalk) {
                const auto ring = std::find(walk.begin(), walk.end(), row);
                const auto head = std::min_element(
                    ring, walk.end(), [&numbers](qsizetype a, qsizetype b) { return numbers[a] < numbers[b]; });
                parents[*head] = kNoRow;
                for (const qsizetype walked : walk)
                    levels[walked] = 0;
                continue;
            }
            int level = row == kNoRow ? 0 : levels[row];
            for (auto it = walk.rbegin(); it != walk.rend(); ++it)
                levels[*it] = ++level;
            break;
        }
    }
    return levels;
}

} // namespace

CTreeFromRows::~CTreeFromRows()
{
    for (const Row& row : m_rows)
        delete row.item;
}

void CTreeFromRows::Add(QTreeWidgetItem* item, int parentData)
{
    m_rows.push_back({item, item->data(0, kTreeItemDataRole).toInt(), parentData});
}

int CTreeFromRows::PutInto(QTreeWidget* tree)
{
    const qsizetype count = static_cast<qsizetype>(m_rows.size());
    std::vector<int> numbers(m_rows.size());
    // Filled from the last row back, so that each number keeps its first.
    QHash<int, qsizetype> firstRow;
    firstRow.reserve(count);
    for (qsizetype row = count - 1; row >= 0; --row) {
        numbers[row] = m_rows[row].data;
        firstRow.insert(m_rows[row].data, row);
    }
    std::vector<qsizetype> parents(m_rows.size(), kNoRow);
    for (qsizetype row = 0; row < count; ++row) {
        if (m_rows[row].parentData == 0)
            continue;
        const auto parent = firstRow.constFind(m_rows[row].parentData);
        if (parent != firstRow.constEnd() && *parent != row)
            parents[row] = *parent;
    }
    const std::vector<int> levels = LevelsCuttingRings(numbers, parents);

    // Each item goes under its parent's item before that one is in the
    // tree, so the tree hears of every top-level item once, whole.
    QList<QTreeWidgetItem*> topLevel;
    int leftOut = 0;
    for (qsizetype row = 0; row < count; ++row) {
        QTreeWidgetItem* item = m_rows[row].item;
        if (levels[row] > kMaxTreeLevels) {
            delete item;
            ++leftOut;
        } else if (parents[row] == kNoRow) {
            topLevel.append(item);
        } else {
            m_rows[parents[row]].item->addChild(item);
        }
    }
    m_rows.clear();
    tree->addTopLevelItems(topLevel);
    return leftOut;
}
