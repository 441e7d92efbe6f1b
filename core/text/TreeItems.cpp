#include "text/TreeItems.h"

#include <QTreeWidget>

#include <utility>
#include <vector>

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

// Visits the item and those below it depth first, each before its
// children, until the visitor returns true; the item it stopped at.
template <typename Visitor>
QTreeWidgetItem* VisitBelow(QTreeWidgetItem* item, Visitor visit)
{
    // A list of the items still to come, not a recursion: a tree's depth
    // comes from the data it shows.
    std::vector<QTreeWidgetItem*> pending{item};
    while (!pending.empty()) {
        QTreeWidgetItem* current = pending.back();
        pending.pop_back();
        if (visit(current))
            return current;
        for (int i = current->childCount() - 1; i >= 0; --i)
            pending.push_back(current->child(i));
    }
    return nullptr;
}

QTreeWidgetItem* FindBelow(QTreeWidgetItem* item, int data)
{
    return VisitBelow(item, [data](const QTreeWidgetItem* visited) {
        return visited->data(0, kTreeItemDataRole).toInt() == data;
    });
}

// Through the model's indexes, each made from its parent's at once: an
// item's own index would be searched among its siblings.
void ExpandBelow(QTreeWidget* tree, const QModelIndex& top, bool expand)
{
    const QAbstractItemModel* model = tree->model();
    std::vector<QModelIndex> pending{top};
    while (!pending.empty()) {
        const QModelIndex index = pending.back();
        pending.pop_back();
        tree->setExpanded(index, expand);
        for (int row = 0, rows = model->rowCount(index); row < rows; ++row)
            pending.push_back(model->index(row, 0, index));
    }
}

int LevelOf(const QTreeWidgetItem* item)
{
    int level = 1;
    for (; item->parent(); item = item->parent())
        ++level;
    return level;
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
    VisitBelow(item, [this](QTreeWidgetItem* visited) {
        QTreeWidgetItem*& first = m_first[visited->data(0, kTreeItemDataRole).toInt()];
        if (!first)
            first = visited;
        return false;
    });
}

QTreeWidgetItem* CTreeItemIndex::Find(int data) const
{
    return m_first.value(data);
}

std::optional<QTreeWidgetItem*> CTreeItemIndex::ParentFor(int parentData, int data)
{
    // Looked up when the parent changes: the rows of a fill come grouped by
    // their parent. The tree never grows deeper than the most levels, so
    // the walk up to a parent's level is short.
    if (!m_lastParent || m_lastParent->data != parentData) {
        QTreeWidgetItem* parent = Find(parentData);
        const bool tooDeep =
            parent ? LevelOf(parent) >= kMaxTreeLevels : m_leftOut.contains(parentData);
        m_lastParent = LastParent{parentData, tooDeep ? std::nullopt : std::optional(parent)};
    }
    if (!m_lastParent->item)
        m_leftOut.insert(data);
    return m_lastParent->item;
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
    const int depthA = LevelOf(a);
    const int depthB = LevelOf(b);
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
