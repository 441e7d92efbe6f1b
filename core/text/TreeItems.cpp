#include "text/TreeItems.h"

#include <QTreeWidget>

namespace {

QTreeWidgetItem* NextSibling(QTreeWidget* tree, QTreeWidgetItem* item)
{
    QTreeWidgetItem* parent = item->parent();
    if (parent) {
        const int index = parent->indexOfChild(item);
        return index + 1 < parent->childCount() ? parent->child(index + 1) : nullptr;
    }
    const int index = tree->indexOfTopLevelItem(item);
    return index + 1 < tree->topLevelItemCount() ? tree->topLevelItem(index + 1) : nullptr;
}

QTreeWidgetItem* FindBelow(QTreeWidgetItem* item, int data)
{
    if (item->data(0, kTreeItemDataRole).toInt() == data)
        return item;
    for (int i = 0; i < item->childCount(); ++i) {
        if (QTreeWidgetItem* found = FindBelow(item->child(i), data))
            return found;
    }
    return nullptr;
}

void ExpandBelow(QTreeWidgetItem* item, bool expand)
{
    item->setExpanded(expand);
    for (int i = 0; i < item->childCount(); ++i)
        ExpandBelow(item->child(i), expand);
}

} // namespace

QTreeWidgetItem* FindTreeItemByData(QTreeWidget* tree, QTreeWidgetItem* start, int data)
{
    for (QTreeWidgetItem* item = start; item; item = NextSibling(tree, item)) {
        if (QTreeWidgetItem* found = FindBelow(item, data))
            return found;
    }
    return nullptr;
}

void ExpandTreeItems(QTreeWidget* tree, QTreeWidgetItem* item, bool expand)
{
    if (item) {
        ExpandBelow(item, expand);
        return;
    }
    for (int i = 0; tree && i < tree->topLevelItemCount(); ++i)
        ExpandBelow(tree->topLevelItem(i), expand);
}

CTreeItemIndex::CTreeItemIndex(QTreeWidget* tree)
{
    for (int i = 0; tree && i < tree->topLevelItemCount(); ++i)
        AddBelow(tree->topLevelItem(i));
}

void CTreeItemIndex::AddBelow(QTreeWidgetItem* item)
{
    // Depth first, as the items stand: the first of equal numbers is kept.
    m_arrival.insert(item, m_arrival.size());
    QTreeWidgetItem*& first = m_first[item->data(0, kTreeItemDataRole).toInt()];
    if (!first)
        first = item;
    for (int i = 0; i < item->childCount(); ++i)
        AddBelow(item->child(i));
}

QTreeWidgetItem* CTreeItemIndex::Find(int data) const
{
    return m_first.value(data);
}

void CTreeItemIndex::Add(QTreeWidgetItem* item)
{
    m_arrival.insert(item, m_arrival.size());
    QTreeWidgetItem*& first = m_first[item->data(0, kTreeItemDataRole).toInt()];
    // An item appended late can still stand first, under an earlier parent.
    if (!first || ComesFirst(item, first))
        first = item;
}

bool CTreeItemIndex::ComesFirst(const QTreeWidgetItem* a, const QTreeWidgetItem* b) const
{
    const auto depth = [](const QTreeWidgetItem* item) {
        int levels = 0;
        for (; item->parent(); item = item->parent())
            ++levels;
        return levels;
    };
    const int depthA = depth(a);
    const int depthB = depth(b);
    for (int level = depthA; level > depthB; --level)
        a = a->parent();
    for (int level = depthB; level > depthA; --level)
        b = b->parent();
    // An ancestor stands before everything below it.
    if (a == b)
        return depthA < depthB;
    while (a->parent() != b->parent()) {
        a = a->parent();
        b = b->parent();
    }
    return m_arrival.value(a) < m_arrival.value(b);
}
