#pragma once

#include <QHash>

class QTreeWidget;
class QTreeWidgetItem;

// Tree controls whose items carry a number in their data (Qt::UserRole), as
// the menu trees carry the menu uid.

// The role under which an item keeps its number.
constexpr int kTreeItemDataRole = 0x0100; // Qt::UserRole

// Searches depth first (children before the next sibling) from start and the
// siblings after it; the first item whose number equals data, or null.
QTreeWidgetItem* FindTreeItemByData(QTreeWidget* tree, QTreeWidgetItem* start, int data);

// Expands (or collapses) item and every item below it; a null item stands
// for every top-level item.
void ExpandTreeItems(QTreeWidget* tree, QTreeWidgetItem* item, bool expand);

// The items of one tree by their number, for a fill that appends items and
// looks their parents up as it goes: Find gives the item FindTreeItemByData
// finds from the first root, without walking the tree, so that a fill stays
// linear in its rows.
class CTreeItemIndex
{
public:
    // Takes in the items the tree holds already.
    explicit CTreeItemIndex(QTreeWidget* tree);

    // The first item in tree order (depth first from the first root) whose
    // number is data, or null.
    QTreeWidgetItem* Find(int data) const;
    // Takes in an item just appended as the last child of its parent, or as
    // the last top-level item, with its number already set.
    void Add(QTreeWidgetItem* item);

private:
    void TakeInBelow(QTreeWidgetItem* item);
    void NumberPositions(QTreeWidget* tree);
    bool ComesFirst(const QTreeWidgetItem* a, const QTreeWidgetItem* b) const;

    QHash<int, QTreeWidgetItem*> m_first;
    // Each item's place among its siblings, needed only to order two items
    // of one number; numbered when the first such pair comes, and kept from
    // then on.
    QHash<const QTreeWidgetItem*, int> m_position;
    bool m_positioned = false;
};
