// Trees built from rows that name their parents, the rows given in many
// orders: every order gives each item the parent the rows describe, and
// children stand in the order of their rows.
#include "text/TreeFromRows.h"
#include "text/TreeItems.h"

#include <QHash>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <numeric>
#include <random>
#include <vector>

namespace {

// The shuffles are seeded alike in every run; TEMBRA_TREE_ROWS_SEED
// gives them another seed.
unsigned Seed(const char* what)
{
    bool given = false;
    const unsigned seed = qEnvironmentVariable("TEMBRA_TREE_ROWS_SEED").toUInt(&given);
    const unsigned used = given ? seed : 20250611u;
    std::cout << what << ": seed " << used << '\n';
    return used;
}

struct Row
{
    int parent;
    int data;
};

int DataOf(const QTreeWidgetItem* item)
{
    return item ? item->data(0, kTreeItemDataRole).toInt() : 0;
}

// Builds the tree of the rows in their order; the number of items left out.
int Build(QTreeWidget& tree, const std::vector<Row>& rows)
{
    CTreeFromRows builder;
    for (const Row& row : rows) {
        auto* item = new QTreeWidgetItem(QStringList{QString::number(row.data)});
        item->setData(0, kTreeItemDataRole, row.data);
        builder.Add(item, row.parent);
    }
    return builder.PutInto(&tree);
}

// The numbers of the children of each number (0 the top level), in tree
// order.
QHash<int, QList<int>> ChildrenIn(QTreeWidget& tree)
{
    QHash<int, QList<int>> children;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        children[DataOf((*it)->parent())].append(DataOf(*it));
    return children;
}

// The children each number should have: the rows whose expected parent it
// is, in the order the rows were given.
QHash<int, QList<int>> ChildrenDescribed(const std::vector<Row>& rows, const QHash<int, int>& parentOf)
{
    QHash<int, QList<int>> children;
    for (const Row& row : rows)
        children[parentOf.value(row.data)].append(row.data);
    return children;
}

// The rows in `orders` shuffled orders (the first the order given) each
// build the tree parentOf describes (number to parent number, 0 the top).
void ExpectTheSameTreeInEveryOrder(std::vector<Row> rows, const QHash<int, int>& parentOf, int orders,
                                   std::mt19937& random)
{
    for (int order = 0; order < orders; ++order) {
        if (order > 0)
            std::shuffle(rows.begin(), rows.end(), random);
        QTreeWidget tree;
        ASSERT_EQ(Build(tree, rows), 0);
        const QHash<int, QList<int>> built = ChildrenIn(tree);
        const QHash<int, QList<int>> described = ChildrenDescribed(rows, parentOf);
        if (built != described) {
            QStringList order;
            for (const Row& row : rows)
                order << QStringLiteral("(%1,%2)").arg(row.parent).arg(row.data);
            FAIL() << "rows " << order.join(u' ').toStdString();
        }
    }
}

TEST(TreeFromRows, EveryOrderOfTheRowsGivesTheTreeTheyDescribe)
{
    struct Case
    {
        const char* what;
        std::vector<Row> rows;         // (parent, number)
        QHash<int, int> parentOf;      // number: parent number, 0 the top
    };
    const std::vector<Case> cases = {
        {"a row of the top level between a parent's children",
         {{5, 10}, {0, 5}, {5, 11}},
         {{10, 5}, {5, 0}, {11, 5}}},
        {"a chain given from its deepest row up",
         {{3, 4}, {2, 3}, {1, 2}, {0, 1}},
         {{4, 3}, {3, 2}, {2, 1}, {1, 0}}},
        {"a parent no row has, and 0",
         {{99, 7}, {0, 1}, {7, 8}, {0, 0}, {0, 6}},
         {{7, 0}, {1, 0}, {8, 7}, {0, 0}, {6, 0}}},
        {"a row its own parent",
         {{6, 6}, {6, 7}},
         {{6, 0}, {7, 6}}},
        {"two rows naming each other, and a row under them",
         {{9, 8}, {8, 9}, {9, 10}},
         {{8, 0}, {9, 8}, {10, 9}}},
        {"a ring of three with a branch, beside a tree",
         {{30, 10}, {10, 20}, {20, 30}, {20, 40}, {0, 1}, {1, 2}, {40, 3}},
         {{10, 0}, {20, 10}, {30, 20}, {40, 20}, {1, 0}, {2, 1}, {3, 40}}},
        {"negative numbers",
         {{-2, -1}, {0, -2}, {-1, -3}},
         {{-1, -2}, {-2, 0}, {-3, -1}}},
    };
    std::mt19937 random(Seed("orders of the cases"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectTheSameTreeInEveryOrder(c.rows, c.parentOf, 60, random);
    }
}

// Forests of random shape with numbers spread wide, some rows naming a
// parent no row has.
TEST(TreeFromRows, RandomForestsComeOutWholeInEveryOrder)
{
    std::mt19937 random(Seed("random forests"));
    for (const int size : {1, 2, 10, 300}) {
        std::vector<int> numbers(static_cast<size_t>(size) * 3);
        std::iota(numbers.begin(), numbers.end(), 1);
        std::shuffle(numbers.begin(), numbers.end(), random);
        numbers.resize(static_cast<size_t>(size));
        std::vector<Row> rows;
        QHash<int, int> parentOf;
        for (size_t i = 0; i < numbers.size(); ++i) {
            const unsigned pick = random() % 8;
            int parent = 0;
            if (pick == 0)
                parent = -static_cast<int>(i) - 1; // no row has it
            else if (pick > 2 && i > 0)
                parent = numbers[random() % i];
            rows.push_back({parent, numbers[i]});
            parentOf.insert(numbers[i], parent < 0 ? 0 : parent);
        }
        ExpectTheSameTreeInEveryOrder(rows, parentOf, 30, random);
    }
}

// The first levels a tree may have are kept, however the rows come; a ring
// is cut before the levels are counted.
TEST(TreeFromRows, RowsDeeperThanATreeMayBeAreLeftOut)
{
    constexpr int Extra = 50;
    std::vector<Row> chain;
    for (int data = 1; data <= kMaxTreeLevels + Extra; ++data)
        chain.push_back({data - 1, data});
    std::vector<Row> ring = chain;
    ring.front().parent = kMaxTreeLevels + Extra; // the last names the first
    std::mt19937 random(Seed("deep rows"));
    for (std::vector<Row>* rows : {&chain, &ring}) {
        std::shuffle(rows->begin(), rows->end(), random);
        QTreeWidget tree;
        EXPECT_EQ(Build(tree, *rows), Extra);
        ASSERT_EQ(tree.topLevelItemCount(), 1);
        const QTreeWidgetItem* deepest = FindTreeItemByData(&tree, tree.topLevelItem(0), kMaxTreeLevels);
        ASSERT_NE(deepest, nullptr);
        EXPECT_EQ(deepest->childCount(), 0);
        EXPECT_EQ(FindTreeItemByData(&tree, tree.topLevelItem(0), kMaxTreeLevels + 1), nullptr);
    }
}

// Numbers are keys: where one repeats, the items naming it go under its
// first row. A builder never put into a tree frees its items.
TEST(TreeFromRows, ARepeatedNumberParentsUnderItsFirstRow)
{
    QTreeWidget tree;
    EXPECT_EQ(Build(tree, {{0, 1}, {0, 2}, {2, 1}, {1, 3}}), 0);
    EXPECT_EQ(ChildrenIn(tree), (QHash<int, QList<int>>{{0, {1, 2}}, {2, {1}}, {1, {3}}}));
    EXPECT_EQ(tree.topLevelItem(0)->child(0)->text(0), QStringLiteral("3"));

    CTreeFromRows unused;
    unused.Add(new QTreeWidgetItem(QStringList{QStringLiteral("x")}), 0);
}

} // namespace
