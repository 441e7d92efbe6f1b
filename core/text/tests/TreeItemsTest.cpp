// The index of a tree's items by number against the search it stands in
// for, on trees grown in every order, with numbers that repeat.
#include "text/TreeItems.h"

#include <QRandomGenerator>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

QTreeWidgetItem* NewItem(int data)
{
    auto* item = new QTreeWidgetItem(QStringList{QString::number(data)});
    item->setData(0, kTreeItemDataRole, data);
    return item;
}

// Appends an item with a number from 0 to numbers - 1 under a random item
// of the tree, or at the top level.
QTreeWidgetItem* GrowRandomly(QTreeWidget& tree, QList<QTreeWidgetItem*>& items, QRandomGenerator& random,
                              int numbers)
{
    QTreeWidgetItem* item = NewItem(random.bounded(numbers));
    const qsizetype parent = random.bounded(items.size() + 1);
    if (parent == items.size())
        tree.addTopLevelItem(item);
    else
        items[parent]->addChild(item);
    items.append(item);
    return item;
}

void ExpectFindsAsTheSearch(QTreeWidget& tree, const CTreeItemIndex& index, int numbers)
{
    for (int data = -1; data <= numbers; ++data)
        ASSERT_EQ(index.Find(data), FindTreeItemByData(&tree, tree.topLevelItem(0), data)) << "number " << data;
}

TEST(TreeItemIndex, FindsWhatTheSearchFromTheFirstRootFinds)
{
    // Few numbers for many items: most numbers stand several times, and a
    // late item under an early parent comes before earlier items with its
    // number.
    struct Case
    {
        int items;
        int numbers;
    };
    for (const Case c : {Case{1, 1}, Case{40, 3}, Case{300, 20}, Case{300, 400}}) {
        for (quint32 seed = 1; seed <= 20; ++seed) {
            QRandomGenerator random(seed);
            QTreeWidget tree;
            QList<QTreeWidgetItem*> items;
            CTreeItemIndex index(&tree);
            for (int n = 0; n < c.items; ++n) {
                index.Add(GrowRandomly(tree, items, random, c.numbers));
                const int data = random.bounded(c.numbers);
                ASSERT_EQ(index.Find(data), FindTreeItemByData(&tree, tree.topLevelItem(0), data))
                    << "seed " << seed << ", after item " << n << ", number " << data;
            }
            ExpectFindsAsTheSearch(tree, index, c.numbers);
        }
    }
}

TEST(TreeItemIndex, TakesInTheItemsAlreadyThereAndWhatFollows)
{
    for (quint32 seed = 1; seed <= 20; ++seed) {
        QRandomGenerator random(seed);
        QTreeWidget tree;
        QList<QTreeWidgetItem*> items;
        for (int n = 0; n < 100; ++n)
            GrowRandomly(tree, items, random, 15);
        CTreeItemIndex index(&tree);
        ExpectFindsAsTheSearch(tree, index, 15);
        for (int n = 0; n < 100; ++n)
            index.Add(GrowRandomly(tree, items, random, 15));
        ExpectFindsAsTheSearch(tree, index, 15);
    }

    // Numbers are read as the search reads them: a text number counts, no
    // number is 0.
    QTreeWidget tree;
    auto* text = new QTreeWidgetItem(QStringList{QStringLiteral("t")});
    text->setData(0, kTreeItemDataRole, QStringLiteral("7"));
    auto* none = new QTreeWidgetItem(QStringList{QStringLiteral("n")});
    tree.addTopLevelItems({text, none});
    const CTreeItemIndex index(&tree);
    EXPECT_EQ(index.Find(7), text);
    EXPECT_EQ(index.Find(0), none);
    EXPECT_EQ(CTreeItemIndex(nullptr).Find(0), nullptr);
}

} // namespace

namespace {

// Rows of a fill, each a child of the row before, 100,000 deep: the tree
// takes the first levels a tree may have and leaves the rest out, also the
// rows that come later under one left out; a row beside them at a level
// still free goes in. The tree is searched, indexed anew, opened and
// emptied without a recursion per level.
TEST(TreeItemIndex, RowsDeeperThanATreeMayBeAreLeftOut)
{
    constexpr int Levels = 100'000;
    QTreeWidget tree;
    CTreeItemIndex index(&tree);
    const auto add = [&](int parentData, int data) {
        const std::optional<QTreeWidgetItem*> parent = index.ParentFor(parentData, data);
        if (!parent)
            return false;
        QTreeWidgetItem* item = NewItem(data);
        if (*parent)
            (*parent)->addChild(item);
        else
            tree.addTopLevelItem(item);
        index.Add(item);
        return true;
    };
    for (int data = 1; data <= Levels; ++data)
        EXPECT_EQ(add(data - 1, data), data <= kMaxTreeLevels) << data;
    EXPECT_FALSE(add(Levels - 5, -1)); // under an entry left out
    EXPECT_TRUE(add(kMaxTreeLevels - 1, -2)); // beside the deepest
    EXPECT_EQ(index.LeftOut(), Levels - kMaxTreeLevels + 1);

    QTreeWidgetItem* deepest = FindTreeItemByData(&tree, tree.topLevelItem(0), kMaxTreeLevels);
    ASSERT_NE(deepest, nullptr);
    EXPECT_EQ(deepest->childCount(), 0);
    EXPECT_EQ(CTreeItemIndex(&tree).Find(-2), FindTreeItemByData(&tree, tree.topLevelItem(0), -2));
    tree.show();
    ExpandTreeItems(&tree, nullptr, true);
    EXPECT_TRUE(deepest->parent()->isExpanded());
    tree.clear();
}

} // namespace
