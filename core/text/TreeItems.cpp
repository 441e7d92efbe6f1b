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

// Through the model's indexes, each made from its parent's at once: an
// item's own index would be searched among its siblings.
void ExpandBelow(QTreeWidget* tree, const QModelIndex& index, bool expand)
{
    tree->setExpanded(index, expand);
    const QAbstractItemModel* model = tree->model();
    for (int row = 0, rows = model->rowCount(index); row < rows; ++row)
        ExpandBelow(tree, model->index(row, 0, index), expand);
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
        if (QTreeWidget* owner = item->treeWidget())
            ExpandBelow(owner, owner->indexFromItem(item), expand);
        return;
    }
    for (int i = 0; tree && i < tree->topLevelItemCount(); ++i)
        ExpandBelow(tree, tree->model()->index(i, 0), expand);
}

CTreeItemIndex::CTreeItemIndex(QTreeWidget* tree)
{
    for (int i = 0; tree && i < tree->topLevelItemCount(); ++i)
        TakeInBelow(tree->topLevelItem(i));
}

void CTreeItemIndex::TakeInBelow(QTreeWidgetItem* item)
{
    // Depth first, as the items stand: the first of equal numbers is kept.
    QTreeWidgetItem*& first = m_first[item->data(0, kTreeItemDataRole).toInt()];
    if (!first)
        first = item;
    for (int i = 0; i < item->childCount(); ++i)
        TakeInBelow(item->child(i));
}

QTreeWidgetItem* CTreeItemIndex::Find(int data) const
{
    return m_first.value(data);
}

void CTreeItemIndex::Add(QTreeWidgetItem* item)
{
    if (m_positioned) {
        QTreeWidgetItem* parent = item->parent();
        m_position.insert(item, (parent ? parent->childCount() : item->treeWidget()->topLevelItemCount()) - 1);
    }
    QTreeWidgetItem*& first = m_first[item->data(0, kTreeItemDataRole).toInt()];
    if (!first) {
        first = item;
        return;
    }
    if (!m_positioned)
        NumberPositions(item->treeWidget());
    // An item appended late can still stand first, under an earlier parent.
    if (ComesFirst(item, first))
        first = item;
}

void CTreeItemIndex::NumberPositions(QTreeWidget* tree)
{
    QList<QTreeWidgetItem*> pending;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        m_position.insert(tree->topLevelItem(i), i);
        pending.append(tree->topLevelItem(i));
    }
    while (!pending.isEmpty()) {
        const QTreeWidgetItem* item = pending.takeLast();
        for (int i = 0; i < item->childCount(); ++i) {
            m_position.insert(item->child(i), i);
            pending.append(item->child(i));
        }
    }
    m_positioned = true;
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
    return m_position.value(a) < m_position.value(b);
}
