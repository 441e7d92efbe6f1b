#pragma once

#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

// A tree of numbered items (their number under kTreeItemDataRole, as in
// TreeItems.h) built from rows that each name the number of their parent,
// in whatever order the rows come: an item goes under the item whose row
// has its parent's number wherever that row stands among the rows, and at
// the top level when no row has that number or the number is 0. Children
// keep the order of their rows, and so do the items of the top level.
//
// The numbers are keys. Where one stands in several rows, its first row is
// the parent of the items that name it. Rows whose parents lead round in a
// ring (a row naming itself, two rows naming each other, ...) describe no
// tree: the ring hangs from the top level at its least number, so that
// every order of the rows still gives the same tree. Items deeper than
// kMaxTreeLevels are left out.
class CTreeFromRows
{
public:
    CTreeFromRows() = default;
    // Deletes the items that were not put into a tree.
    ~CTreeFromRows();
    CTreeFromRows(const CTreeFromRows&) = delete;
    CTreeFromRows& operator=(const CTreeFromRows&) = delete;

    // Takes in the item of the next row, its number already set, and the
    // number of its parent.
    void Add(QTreeWidgetItem* item, int parentData);
    // Appends the rows' items to the tree's top level, each with the items
    // below it, and forgets them; the items left out are deleted. Answers
    // how many were left out.
    int PutInto(QTreeWidget* tree);

private:
    struct Row
    {
        QTreeWidgetItem* item;
        int data;
        int parentData;
    };

    std::vector<Row> m_rows;
};
