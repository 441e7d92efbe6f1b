/*
 * Tests QvTree's layout, number inheritance, key registration with a QvChart, level renaming, hit
 * testing, visibility and expansion, and what clearing or destroying a subtree does to the chart's
 * node map. Each test builds its own root or board and grows it through the Add helper. Add hands
 * AddChild a filled-in template, so every test also relies on AddChild taking text, size, number
 * and key from it.
 */
#include "QvChart.h"
#include "QvTree.h"

#include <gtest/gtest.h>

namespace {

// A child made from a template of these values.
QvTree* Add(QvTree* parent, const QString& text, int width, int height, int number = 0, const QString& key = {})
{
    // The pointer returned is the one AddChild gives back, so tests check the node in the tree and
    // not this local template.
    QvTree templ;
    templ.SetText(text);
    templ.m_nWidth = width;
    templ.m_nHeight = height;
    templ.m_nNumber = number;
    templ.m_strKey = key;
    return parent->AddChild(templ);
}

TEST(QvTreeTest, ChildrenStackBelowTheParentSideBySide)
{
    QvTree root;
    root.m_nNumber = 4;
    // The group has zero width and height 20, so its children start at top 20: a spans 0..50 and b
    // spans 50..120, both 25 high.
    QvTree* group = Add(&root, "组", 0, 20, 9);
    QvTree* a = Add(group, "a", 50, 25);
    QvTree* b = Add(group, "b", 70, 25, -1);
    QvTree* c = Add(&root, "c", 30, 45);

    EXPECT_EQ(group->m_nLevel, 1);
    EXPECT_EQ(a->m_nLevel, 2);
    EXPECT_EQ(a->m_pParent, group);
    EXPECT_EQ(a->m_pNext, b);
    EXPECT_EQ(b->m_pPrev, a);
    EXPECT_EQ(group->m_pNext, c);
    EXPECT_EQ(QRect(a->m_nLeft, a->m_nTop, a->m_nRight - a->m_nLeft, a->m_nBottom - a->m_nTop), QRect(0, 20, 50, 25));
    EXPECT_EQ(QRect(b->m_nLeft, b->m_nTop, b->m_nRight - b->m_nLeft, b->m_nBottom - b->m_nTop), QRect(50, 20, 70, 25));
    // c sits right of its previous sibling's right edge, which is the group's
    // own (zero) width.
    EXPECT_EQ(c->m_nLeft, 0);
    // The saved height records the height given when the child was added, 45 here.
    EXPECT_EQ(c->m_nSavedHeight, 45);
    // A number below 1 is inherited from the parent.
    EXPECT_EQ(group->m_nNumber, 9);
    EXPECT_EQ(a->m_nNumber, 9);
    EXPECT_EQ(b->m_nNumber, 9);
    // c passes 0, so it takes the root's 4. b passes -1, so it takes the group's 9.
    EXPECT_EQ(c->m_nNumber, 4);
}

TEST(QvTreeTest, FixedLayoutLeavesTheRectangleButKeepsTheHeight)
{
    QvTree root;
    // The child inherits the fixed flag and gets no rectangle: top, bottom and width stay 0, while
    // its height of 25 is kept and saved.
    root.m_bFixedLayout = true;
    root.m_nBottom = 40;
    QvTree* child = Add(&root, "x", 50, 25);
    EXPECT_TRUE(child->m_bFixedLayout);
    EXPECT_EQ(child->m_nTop, 0);
    EXPECT_EQ(child->m_nBottom, 0);
    EXPECT_EQ(child->m_nWidth, 0);
    EXPECT_EQ(child->m_nHeight, 25);
    EXPECT_EQ(child->m_nSavedHeight, 25);
}

TEST(QvTreeTest, KeysRegisterOnlyUnderABoardAndTheNewestWins)
{
    QvChart board;
    // The body must belong to the board before rows are added, since keys register only under a
    // board.
    board.AdoptBody();
    QvTree* first = Add(&board.Body(), "1", 0, 20, 0, "k");
    Add(&board.Body(), "none", 0, 20);
    EXPECT_EQ(board.FindNode("k"), first);
    // The keyless row registers nothing, so one key is counted.
    EXPECT_EQ(board.NodeCount(), 1);
    // A grandchild registers too, and it takes over "k" from first.
    QvTree* second = Add(first, "2", 0, 20, 0, "k");
    EXPECT_EQ(board.FindNode("k"), second);
    EXPECT_EQ(second->m_pChart, &board);

    QvTree loose;
    // The loose tree's key "z" never reaches the board.
    Add(&loose, "3", 0, 20, 0, "z");
    EXPECT_EQ(board.FindNode("z"), nullptr);
}

TEST(QvTreeTest, SetLevelTextsRenamesOneDepthInTreeOrder)
{
    struct Case
    {
        QStringList texts;
        QStringList expected;
    };
    // More texts than nodes ignores the extras, fewer texts rename only the first nodes, and an
    // empty list changes nothing.
    const Case cases[] = {
        {{"A", "B", "C", "D"}, {"A", "B", "C"}},
        {{"A"}, {"A", "y", "z"}},
        {{}, {"x", "y", "z"}},
    };
    for (const Case& c : cases) {
        QvTree root;
        QvTree* g1 = Add(&root, "g1", 0, 10);
        QvTree* g2 = Add(&root, "g2", 0, 10);
        QvTree* x = Add(g1, "x", 10, 10);
        QvTree* y = Add(g1, "y", 10, 10);
        QvTree* z = Add(g2, "z", 10, 10);
        qsizetype position = 0;
        // Depth 2 holds x, y and z, taken in tree order across both groups, while depth 1 (g1, g2)
        // keeps its texts.
        QvTree::SetLevelTexts(2, &root, c.texts, position);
        EXPECT_EQ((QStringList{x->GetText(), y->GetText(), z->GetText()}), c.expected) << c.texts.join(',').toStdString();
        EXPECT_EQ(g1->GetText(), "g1");
    }
    qsizetype position = 0;
    // A null root returns false.
    EXPECT_FALSE(QvTree::SetLevelTexts(1, nullptr, {"a"}, position));
}

TEST(QvTreeTest, HitTestIsStrictAndLooksAtTheWidthOnlyInFixedLayouts)
{
    QvTree root;
    QvTree* row = Add(&root, "r", 100, 20);  // top 0, bottom 20, 0..100
    struct Case
    {
        bool fixed;
        int x, y;
        bool hit;
    };
    // Top and bottom edges miss (y 0 and 20). Without fixed layout x 500 still hits, since the
    // width is ignored; with it x 100 misses and 99,19 hits.
    const Case cases[] = {
        {false, 50, 10, true},  {false, 50, 0, false},  {false, 50, 20, false},
        {false, 500, 10, true}, {true, 500, 10, false}, {true, 100, 10, false}, {true, 99, 19, true},
    };
    for (const Case& c : cases) {
        row->m_bFixedLayout = c.fixed;
        // hit starts true so that a miss shows HitTest setting it false.
        bool hit = true;
        QvTree* found = root.HitTest(c.x, c.y, hit);
        EXPECT_EQ(hit, c.hit) << c.x << "," << c.y << " fixed " << c.fixed;
        EXPECT_EQ(found, c.hit ? row : nullptr);
    }
}

TEST(QvTreeTest, HiddenRowsGetTheirSavedHeightsBack)
{
    QvTree root;
    root.m_nHeight = 1;
    QvTree* a = Add(&root, "a", 0, 20);
    QvTree* b = Add(a, "b", 0, 30);
    QvTree::SetSubtreeVisible(&root, false);
    // Heights are zeroed by hand, so showing the rows must restore them from their saved heights,
    // 20 and 30.
    a->m_nHeight = b->m_nHeight = 0;
    EXPECT_FALSE(a->m_bVisible);
    EXPECT_FALSE(b->m_bVisible);

    QvTree::SetSubtreeVisible(&root, true);
    EXPECT_TRUE(b->m_bVisible);
    EXPECT_EQ(a->m_nHeight, 20);
    EXPECT_EQ(b->m_nHeight, 30);

    b->m_nHeight = 0;
    // Collapsing returns 1 here and leaves b's zero height alone; expanding restores b's saved 30.
    EXPECT_EQ(a->ToggleExpanded(), 1);
    EXPECT_FALSE(a->m_bExpanded);
    EXPECT_EQ(b->m_nHeight, 0);
    a->ToggleExpanded();
    EXPECT_TRUE(a->m_bExpanded);
    EXPECT_EQ(b->m_nHeight, 30);
}

TEST(QvTreeTest, ClearEmptiesTheWholeNodeMapOnlyOfItsOwnBoard)
{
    QvChart board;
    board.AdoptBody();
    QvTree* a = Add(&board.Body(), "a", 0, 20, 0, "a");
    Add(a, "a1", 0, 20, 0, "a1");
    Add(&board.Body(), "b", 0, 20, 0, "b");
    a->AddItem("cell");

    // Clearing a removes its children and items, yet empties the board's whole map, including the
    // keys of a and b, which both stay under the body.
    a->Clear();
    EXPECT_EQ(a->ChildCount(), 0);
    EXPECT_EQ(a->ItemCount(), 0);
    EXPECT_EQ(board.NodeCount(), 0);
    EXPECT_EQ(board.Body().ChildCount(), 2);

    QvTree loose;
    Add(&loose, "x", 0, 20);
    Add(&board.Body(), "c", 0, 20, 0, "c");
    // A loose tree's Clear leaves the board's map alone, so "c" remains.
    loose.Clear();
    EXPECT_EQ(board.NodeCount(), 1);
}

TEST(QvTreeTest, DestroyingASubtreeDropsTheBoardsPointersIntoIt)
{
    QvChart board;
    board.AdoptBody();
    QvTree* a = Add(&board.Body(), "a", 0, 20, 0, "a");
    Add(a, "a1", 0, 20, 0, "a1");
    Add(&board.Body(), "b", 0, 20, 0, "b");

    // a1's key goes with it, while a keeps its own key.
    a->DestroyChildren();
    EXPECT_EQ(board.FindNode("a1"), nullptr);
    EXPECT_EQ(board.FindNode("a"), a);
    EXPECT_NE(board.FindNode("b"), nullptr);
}

// Many keyed rows: each is found by its key as it grows, a row added later
// under a key takes it over, and the keys of a destroyed subtree are gone
// while the others stay.
TEST(QvTreeTest, RowsAreFoundByKeyAmongManyUntilTheyGo)
{
    constexpr int Rows = 20'000;
    QvChart board;
    board.AdoptBody();
    QvTree* group = Add(&board.Body(), "g", 0, 20, 0, "g");
    for (int row = 0; row < Rows; ++row)
        Add(row % 2 ? group : &board.Body(), QString::number(row), 0, 20, 0, QStringLiteral("k%1").arg(row));
    EXPECT_EQ(board.NodeCount(), Rows + 1);
    for (int row = 0; row < Rows; ++row)
        ASSERT_EQ(board.FindNode(QStringLiteral("k%1").arg(row))->GetText(), QString::number(row));
    EXPECT_EQ(board.FindNode("k"), nullptr);
    EXPECT_EQ(board.FindNode(""), nullptr);

    // "k4" already exists, so the count stays the same and the newest row wins.
    QvTree* again = Add(&board.Body(), "again", 0, 20, 0, "k4");
    EXPECT_EQ(board.FindNode("k4"), again);
    EXPECT_EQ(board.NodeCount(), Rows + 1);

    group->DestroyChildren();
    // The 10,000 odd keys go with the group's children, leaving 10,000 even keys plus "g". "k4" is
    // even, so it still finds again.
    EXPECT_EQ(board.NodeCount(), Rows / 2 + 1);
    EXPECT_EQ(board.FindNode("k1"), nullptr);
    EXPECT_EQ(board.FindNode("k4"), again);
    EXPECT_EQ(board.FindNode("g"), group);
    board.ClearTree();
    EXPECT_EQ(board.FindNode("g"), nullptr);
}

} // namespace
