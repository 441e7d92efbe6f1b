/*
 * Nodes of a chart's row tree. Each node owns its children through unique_ptr, links to its
 * previous and next siblings, and points back to its parent and to the chart. AddChild copies the
 * template's fields, registers a keyed child with the chart and, outside a fixed layout, places
 * the child below its parent. The walk helpers drive text filling, hit testing and visibility.
 * Children are destroyed without recursion, so deep trees are freed in a loop.
 */
#include "QvTree.h"

#include "QvChart.h"

QvTree::QvTree() = default;

QvTree::~QvTree()
{
    Dispose(m_children);
}

void QvTree::Dispose(std::vector<std::unique_ptr<QvTree>>& nodes)
{
    // Subtrees move onto a local stack, so each node has lost its children by the time it is
    // destroyed, and its own destructor finds nothing left to free.
    std::vector<std::unique_ptr<QvTree>> pending = std::move(nodes);
    nodes.clear();
    while (!pending.empty()) {
        std::unique_ptr<QvTree> node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->m_children)
            pending.push_back(std::move(child));
        node->m_children.clear();
        node->m_pChart = nullptr;
    }
}

bool QvTree::SetText(const QString& text)
{
    m_item.m_strText = text;
    return true;
}

QString QvTree::GetText() const
{
    return m_item.m_strText;
}

bool QvTree::AddItem(const QString& text)
{
    m_cells.push_back(text);
    return true;
}

QvTree* QvTree::AddChild(const QvTree& templ)
{
    auto owned = std::make_unique<QvTree>();
    QvTree* child = owned.get();
    child->m_pParent = this;
    child->m_nLevel = m_nLevel + 1;
    child->m_item.m_nKind = templ.m_item.m_nKind;
    child->m_item.m_strText3 = templ.m_item.m_strText3;
    child->m_item.m_strText2 = templ.m_item.m_strText2;
    child->m_bFixedLayout = m_bFixedLayout;
    child->SetText(templ.GetText());
    child->m_strKey = templ.m_strKey;
    // The template's number is used when it is 1 or more; otherwise the child inherits the
    // parent's number.
    child->m_nNumber = templ.m_nNumber >= 1 ? templ.m_nNumber : m_nNumber;
    child->m_pChart = m_pChart;
    // Only a child with a non-empty key is registered, and only when the parent belongs to a
    // chart.
    if (m_pChart) {
        if (!child->m_strKey.isEmpty())
            m_pChart->RegisterNode(child);
        m_pChart->RowsChanged();
    }

    QvTree* previous = m_children.empty() ? nullptr : m_children.back().get();
    if (previous) {
        child->m_pPrev = previous;
        previous->m_pNext = child;
    }
    // The child starts at the parent's bottom and is as high as the template. Siblings line up
    // left to right, each starting at the previous one's right edge: under a bottom of 40, a
    // height of 20 gives 40 to 60.
    if (!m_bFixedLayout) {
        child->m_nWidth = templ.m_nWidth;
        child->m_nTop = m_nBottom;
        child->m_nBottom = m_nBottom + templ.m_nHeight;
        child->m_nLeft = previous ? previous->m_nRight : m_nLeft;
        child->m_nRight = child->m_nLeft + templ.m_nWidth;
    }
    child->m_nHeight = templ.m_nHeight;
    // The saved height is what SetSubtreeVisible and ToggleExpanded restore from.
    child->m_nSavedHeight = templ.m_nHeight;
    m_children.push_back(std::move(owned));
    return child;
}

bool QvTree::SetLevelTexts(int depth, QvTree* node, const QStringList& texts, qsizetype& position)
{
    // position moves on past every text used and stays put when false is returned: for a null
    // node, no texts left, or a depth above the node's level.
    if (!node || position >= texts.size() || depth < node->m_nLevel)
        return false;
    Walk(node, [&](QvTree* visited) {
        if (position >= texts.size())
            return WalkStep::Stop;
        // Nodes above the depth return Into; a node at the depth takes the next text and returns
        // Over.
        if (visited->m_nLevel < depth)
            return WalkStep::Into;
        visited->SetText(texts.at(position++));
        return WalkStep::Over;
    });
    return true;
}

QvTree* QvTree::HitTest(int x, int y, bool& hit)
{
    QvTree* found = nullptr;
    WalkPreOrder(this, [&](QvTree* node) {
        // The bounds are strict, and x is ignored for a node outside a fixed layout. The callback
        // returns false once a node has matched.
        if (node->m_nTop < y && y < node->m_nBottom
            && ((node->m_nLeft < x && x < node->m_nRight) || !node->m_bFixedLayout))
            found = node;
        return !found;
    });
    hit = found != nullptr;
    return found;
}

void QvTree::SetSubtreeVisible(QvTree* node, bool visible)
{
    // Parents come before their children, so a child sees its parent's new
    // visibility.
    WalkPreOrder(node, [node, visible](QvTree* child) {
        // The starting node keeps its own visibility; only its descendants change.
        if (child != node) {
            child->m_bVisible = visible;
            if (child->m_pParent->m_bVisible && visible && child->m_nHeight == 0)
                child->m_nHeight = child->m_nSavedHeight;
        }
        return true;
    });
}

int QvTree::ToggleExpanded()
{
    m_bExpanded = !m_bExpanded;
    if (m_bExpanded) {
        // Expanding restores the saved heights of the direct children only; collapsing changes no
        // height here.
        for (const auto& child : m_children)
            child->m_nHeight = child->m_nSavedHeight;
    }
    return 1;
}

void QvTree::ClearItems()
{
    m_cells.clear();
}

void QvTree::DestroyChildren()
{
    // The chart forgets the subtree's nodes before Dispose frees them.
    if (m_pChart)
        m_pChart->ForgetSubtree(this);
    Dispose(m_children);
}

void QvTree::Clear()
{
    ClearItems();
    DestroyChildren();
    // This empties the chart's whole node map, not just the entries of this subtree.
    if (m_pChart)
        m_pChart->ClearNodeMap();
}

bool QvTree::IsWithin(const QvTree* other) const
{
    // Starts from the node itself, so a node counts as within itself.
    for (const QvTree* node = this; node; node = node->m_pParent) {
        if (node == other)
            return true;
    }
    return false;
}
