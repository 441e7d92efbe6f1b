#pragma once

#include <QHash>
#include <QSet>

#include <optional>

class QTreeWidget;
class QTreeWidgetItem;

// Tree controls whose items carry a number in their data (Qt::UserRole), as
// the menu trees carry the menu uid.

// The role under which an item keeps its number.
constexpr int kTreeItemDataRole = 0x0100; // Qt::UserRole

// Searches depth first (children before the next sibling) from start and the
// siblings after it; the first item whose number equals data, or null.
QTreeWidgetItem* FindTreeItemByData(QTreeWidget* tree, QTreeWidgetItem* start, int data);

// The deepest a tree of numbered items is built, top level 1: Qt lays out
// a tree's open branches, and frees its items, with a recursion per level,
// and a tree thousands of levels deep would end the program.
constexpr int kMaxTreeLevels = 100;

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
    // Where a new item of number data whose parent has number parentData
    // goes, as Find puts it: under that item, or at the top level (null)
    // when there is none. Nothing when it would lie deeper than
    // kMaxTreeLevels or below an item left out so: it is left out as well,
    // and so are the items that name it as their parent later.
    std::optional<QTreeWidgetItem*> ParentFor(int parentData, int data);
    // Until ParentFor is asked for another parent, items of parentData go
    // under the given item (a fill that starts out from the first root).
    void StartUnder(int parentData, QTreeWidgetItem* parent) { m_lastParent = LastParent{parentData, parent}; }
    // How many items ParentFor has left out.
    int LeftOut() const { return m_leftOut.size(); }
    // Takes in an item just appended as the last child of its parent, or as
    // the last top-level item, with its number already set.
    void Add(QTreeWidgetItem* item);

private:
    void TakeInBelow(QTreeWidgetItem* item);
    void NumberPositions(QTreeWidget* tree);
    bool ComesFirst(const QTreeWidgetItem* a, const QTreeWidgetItem* b) const;

    QHash<int, QTreeWidgetItem*> m_first;
    QSet<int> m_leftOut;
    // The parent ParentFor found last, for the number it was asked for.
    struct LastParent
    {
        int data;
        std::optional<QTreeWidgetItem*> item;
    };
    std::optional<LastParent> m_lastParent;
    // Each item's place among its siblings, needed only to order two items
    // of one number; numbered when the first such pair comes, and kept from
    // then on.
    QHash<const QTreeWidgetItem*, int> m_position;
    bool m_positioned = false;
};
