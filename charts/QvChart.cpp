/*
 * Draws and drives a tree-list board: a header tree of columns over a body tree of rows, with its
 * own scroll offsets. A paint gathers the leaf column widths from the header, lays the rows out
 * again only when they or the frame changed, draws the rows in view and then the header, and
 * queues a scroll-bar update for after the paint. A left press starts a column or row border drag,
 * which the release applies by shifting header edges or resizing rows; a press on a row selects
 * it, toggles it or presses its column's button. Row positions are held in content coordinates
 * throughout.
 */
#include "QvChart.h"

#include "ChartPainter.h"
#include "ChartTexts.h"
#include "state/MessageSink.h"
#include "text/TextSplit.h"

#include <QAbstractButton>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <cstdlib>

namespace {

constexpr quint32 CellBorder = 0x64000000;
constexpr quint32 GridLine = 0x32000000;
constexpr quint32 Black = 0xFF000000;
constexpr quint32 SelectedBand = 0xFFF0F0F0;
constexpr int TextPoints = 9;
// Distance in pixels on either side of a border within which a press or the cursor counts as on
// it.
constexpr int BorderReach = 2;
// The scroll moves by this many pixels per wheel event, whatever the size of the angle delta.
constexpr int WheelStep = 30;
constexpr int BoxSize = 11;

// The expand box: a framed square with a minus (expanded) or a plus.
const QImage& ExpandBox(bool expanded)
{
    // Both images are built once, on the first call; the first draws both strokes (a plus) for a
    // collapsed row, the second only the horizontal one (a minus) for an expanded row.
    static const QImage boxes[2] = {
        [] {
            QImage image(BoxSize, BoxSize, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter p(&image);
            p.setPen(QColor(0x80, 0x80, 0x80));
            p.drawRect(0, 0, BoxSize - 1, BoxSize - 1);
            p.setPen(Qt::black);
            // Each stroke runs from 2 to 8 through pixel 5, the centre of the 11-pixel square.
            p.drawLine(2, 5, 8, 5);
            p.drawLine(5, 2, 5, 8);
            return image;
        }(),
        [] {
            QImage image(BoxSize, BoxSize, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter p(&image);
            p.setPen(QColor(0x80, 0x80, 0x80));
            p.drawRect(0, 0, BoxSize - 1, BoxSize - 1);
            p.setPen(Qt::black);
            p.drawLine(2, 5, 8, 5);
            return image;
        }(),
    };
    return boxes[expanded ? 1 : 0];
}

bool SpanMeets(int a, int b, const QRect& client)
{
    // Whether the span between a and b, in either order, touches client top through bottom + 1;
    // for top 0 and bottom 99, 90..120 meets it and 101..120 does not.
    return std::max(a, b) >= client.top() && std::min(a, b) <= client.bottom() + 1;
}

} // namespace

QvChart::QvChart(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::ClickFocus);
    // Both bars stay off until UpdateScrollBars turns them on for content that does not fit.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tracking delivers moves without a button held, so the cursor shape can follow the borders.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()}) {
        bar->setSingleStep(1);
        // The position follows the thumb when it is let go, and a click
        // beside the thumb does not move it.
        bar->setTracking(false);
        // When this signal comes the slider position has already taken the step but the value has
        // not, so setting the position back to the value undoes a page step.
        connect(bar, &QAbstractSlider::actionTriggered, bar, [bar](int action) {
            if (action == QAbstractSlider::SliderPageStepAdd || action == QAbstractSlider::SliderPageStepSub)
                bar->setSliderPosition(bar->value());
        });
    }
}

QvChart::~QvChart()
{
    m_pSelected = nullptr;
    m_pLastNode = nullptr;
    m_header.Clear();
    m_body.Clear();
}

void QvChart::CollectLeafColumns(QvTree* node)
{
    // A leaf is a childless node with a parent, the same test CollectLeafWidths and DrawHeader use
    // in the same order, so the kind and button arrays line up with the drawn columns by index;
    // the arrays are appended to, not cleared.
    QvTree::WalkPreOrder(node, [this](const QvTree* visited) {
        if (!visited->HasChildren() && visited->m_pParent) {
            m_colKinds.append(visited->m_item.m_nKind);
            m_colButtons.append(visited->m_nNumber);
        }
        return true;
    });
}

void QvChart::SetControlFinder(ControlFinder finder)
{
    m_findControl = std::move(finder);
}

void QvChart::SetKind(int kind)
{
    m_nKind = kind;
    m_bLayoutStale = true;
}

void QvChart::ClearTree()
{
    m_pSelected = nullptr;
    m_pLastNode = nullptr;
    m_body.Clear();
    m_bLayoutStale = true;
}

void QvChart::AdoptBody()
{
    m_body.m_pChart = this;
    m_bLayoutStale = true;
}

QvTree* QvChart::FindNode(const QString& key) const
{
    return m_nodes.Find(key);
}

void QvChart::Redraw()
{
    m_bLayoutStale = true;
    Repaint();
}

void QvChart::Repaint()
{
    viewport()->update();
}

void QvChart::RegisterNode(QvTree* node)
{
    m_nodes.Insert(node);
}

void QvChart::RowsChanged()
{
    m_bLayoutStale = true;
}

void QvChart::ForgetSubtree(const QvTree* root)
{
    m_bLayoutStale = true;
    // Null and the root itself never count as below, so only other nodes for which IsWithin(root)
    // holds are dropped from the selection, the last node and the map.
    const auto below = [root](const QvTree* node) { return node && node != root && node->IsWithin(root); };
    if (below(m_pSelected))
        m_pSelected = nullptr;
    if (below(m_pLastNode))
        m_pLastNode = nullptr;
    // Forgetting the body empties the whole map at once instead of testing each entry.
    if (root == &m_body) {
        m_nodes.Clear();
        return;
    }
    m_nodes.RemoveIf(below);
}

void QvChart::ClearNodeMap()
{
    m_nodes.Clear();
    m_bLayoutStale = true;
}

QImage QvChart::RenderImage()
{
    // The image takes the viewport size and is filled white, as paintEvent fills the viewport, so
    // Paint draws on the same background.
    QImage image(viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    Paint(painter, image.rect());
    return image;
}

void QvChart::Paint(QPainter& painter, const QRect& client)
{
    // The client rectangle is recorded before the kind check, so it is kept even when nothing is
    // drawn.
    m_rcClient = client;
    if (m_nKind != KindTreeList)
        return;
    CChartPainter g(painter);
    DrawTreeList(g);
    RequestScrollBarUpdate();
}

void QvChart::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), Qt::white);
    Paint(painter, viewport()->rect());
}

void QvChart::DrawTreeList(CChartPainter& g)
{
    m_nTotalWidth = 0;
    m_nColumns = 0;
    m_colWidths.clear();
    // This first gathering only gives the first two column widths and the header height that the
    // row layout needs.
    CollectLeafWidths(&m_header);
    m_nHeaderHeight = ComputeHeaderHeight();

    // Rows need the number column and the tree column; with fewer than two leaf columns only the
    // header is drawn.
    if (m_nColumns >= 2) {
        const int w0 = m_colWidths[0];
        // For header height 40, client top 0 and widths 30 and 200 the frame is top 40, w0 30,
        // right 230; scrolling does not change it, so a scroll alone never lays the rows out
        // again.
        LayOutRows({m_nHeaderHeight + m_rcClient.top(), w0, w0 + m_colWidths[1]});
        DrawRowsInView(g, w0);
    }

    // DrawHeader adds each leaf column again as it draws, so the widths, count and total width it
    // leaves are what hit tests, cursors and scroll bars use afterwards.
    m_nTotalWidth = 0;
    m_nColumns = 0;
    m_colWidths.clear();
    // The header moves only with the horizontal scroll, so it stays at the top of the client.
    DrawHeader(g, QPoint(m_rcClient.left() - m_nScrollX, m_rcClient.top()));

    // The guide is drawn at the mouse position mouseMoveEvent stored, across the whole client.
    if (m_bColumnDrag)
        g.DrawLine(QPointF(m_nDragX, 0), QPointF(m_nDragX, m_rcClient.bottom() + 1), 1, Black);
    if (m_bRowDrag)
        g.DrawLine(QPointF(0, m_nDragY), QPointF(m_rcClient.right() + 1, m_nDragY), 1, Black);
}

void QvChart::CollectLeafWidths(const QvTree* node)
{
    QvTree::WalkPreOrder(node, [this](const QvTree* visited) {
        if (!visited->HasChildren() && visited->m_pParent)
            AddColumn(visited->m_nWidth);
        return true;
    });
}

void QvChart::AddColumn(int width)
{
    m_colWidths.append(width);
    m_nTotalWidth += width;
    ++m_nColumns;
}

int QvChart::ComputeHeaderHeight() const
{
    // Follows first children down, adding each one's height to the root's; for root 0, first child
    // 20 and its first child 20 the header is 40 high. Only the first child on each level counts.
    int height = m_header.m_nHeight;
    for (const QvTree* node = m_header.HasChildren() ? m_header.Child(0) : nullptr; node;
         node = node->HasChildren() ? node->Child(0) : nullptr)
        height += node->m_nHeight;
    return height;
}

void QvChart::DrawHeader(CChartPainter& g, QPoint origin)
{
    QvTree::WalkPreOrder(&m_header, [&](const QvTree* node) {
        // Node positions are relative to the header, so the origin places them on the view.
        const QRectF rect(origin.x() + node->m_nLeft, origin.y() + node->m_nTop, node->m_nWidth, node->m_nHeight);
        const bool leaf = !node->HasChildren() && node->m_pParent;
        // Zero-sized nodes are not drawn, but a zero-width leaf still adds a column, keeping
        // column indices in line with the kind and button arrays.
        if (node->m_nWidth > 0 && node->m_nHeight > 0) {
            g.DrawCell(rect, 1, CellBorder);
            g.DrawTextCentred(node->GetText(), rect, TextPoints, Black);
            if (leaf) {
                // A leaf's side lines run down to the client bottom and form the column grid
                // through the body.
                const qreal bottom = m_rcClient.bottom() + 1;
                g.DrawLine(rect.bottomLeft(), rect.bottomRight(), 1, GridLine);
                g.DrawLine(rect.topLeft(), QPointF(rect.left(), bottom), 1, GridLine);
                g.DrawLine(rect.topRight(), QPointF(rect.right(), bottom), 1, GridLine);
            }
        }
        if (leaf)
            AddColumn(node->m_nWidth);
        return true;
    });
}

void QvChart::LayOutRows(const LayoutFrame& frame)
{
    if (!m_bLayoutStale && frame == m_laidOutIn)
        return;
    m_bLayoutStale = false;
    m_laidOutIn = frame;
    BodyRect rect;
    // rect.left stays 0, so every row starts at the content left edge.
    rect.top = frame.top;
    rect.right = frame.right;
    m_nBodyHeight = 0;
    int rows = 0;
    // The first walk only counts nodes, root included, so the row index can be sized before the
    // rows are appended; the lambda returns true for each node.
    QvTree::WalkPreOrder(&m_body, [&rows](const QvTree*) { return ++rows > 0; });
    m_rows.Clear(rows);
    QvTree::WalkPreOrder(&m_body, [&](QvTree* node) {
        PlaceRow(node, rect, frame.w0);
        return true;
    });
}

void QvChart::PlaceRow(QvTree* node, BodyRect& rect, int w0)
{
    const int top = rect.top;
    const int height = node->m_nHeight;
    // Every node, root included, takes the next slice of the running top; a row hidden by
    // RelayoutRow has height 0 and takes none.
    rect.top += height;
    node->m_nTop = top;
    node->m_nBottom = top + height;
    node->m_nLeft = rect.left;
    node->m_nRight = rect.right;

    // Only a row with both width and height gets a tree position and adds to the body height.
    if (rect.right - rect.left > 0 && height > 0) {
        m_nBodyHeight += height;
        const int cellStart = rect.left + w0;
        const int cellWidth = rect.right - rect.left - w0;
        // Pre-order places parents and earlier siblings first, so the values copied below are
        // already set. For w0 30, right 230 and indent 15 a top-level row gets box x 45 and width
        // 185, and its first child 60 and 170.
        if (node->m_pParent == &m_body) {
            node->m_nBoxX = cellStart + m_nIndent;
            node->m_nWidth = cellWidth - m_nIndent;
        } else if (node->m_pPrev) {
            node->m_nBoxX = node->m_pPrev->m_nBoxX;
            node->m_nWidth = node->m_pPrev->m_nWidth;
        } else if (node->m_pParent) {
            node->m_nBoxX = node->m_pParent->m_nBoxX + m_nIndent;
            node->m_nWidth = node->m_pParent->m_nWidth - m_nIndent;
        }
        node->m_nMidY = top + height / 2;
    } else if (height == 0) {
        node->m_nMidY = top;
    }
    // A row that is not visible enters the row index with height 0 while keeping its own
    // m_nHeight.
    m_rows.Append(node, node->m_bVisible ? height : 0);
}

void QvChart::DrawRowsInView(CChartPainter& g, int w0)
{
    // Without an ordered index every row goes through DrawRow, which draws only what meets the
    // client.
    if (!m_rows.Ordered()) {
        for (int i = 0; i < m_rows.Count(); ++i)
            DrawRow(g, m_rows.Row(i), i, w0);
        return;
    }
    // A row ending above the view draws nothing in it: its connector runs
    // up from its middle, at most m_nBoxHalf below its previous sibling's.
    const int viewTop = m_rcClient.top() + m_nScrollY;
    // The view bounds are in content coordinates: client edges plus the vertical scroll.
    const int viewBottom = m_rcClient.bottom() + 1 + m_nScrollY;
    int i = m_rows.FirstEndingAtOrBelow(viewTop - m_nBoxHalf);
    // Drawing stops at the first row starting below the view bottom, which i then holds.
    for (; i < m_rows.Count() && m_rows.Row(i)->m_nTop <= viewBottom; ++i)
        DrawRow(g, m_rows.Row(i), i, w0);
    if (i == m_rows.Count())
        return;
    // Of the rows below the view only connectors reach into it: that of
    // the first row below it, and those of the next siblings of its
    // ancestors, which run up past it.
    const QvTree* below = m_rows.Row(i);
    DrawConnector(g, below);
    // The climb stops at the body root, whose siblings are not rows.
    for (const QvTree* row = below; row && row != &m_body; row = row->m_pParent) {
        if (row->m_pNext)
            DrawConnector(g, row->m_pNext);
    }
}

void QvChart::DrawRow(CChartPainter& g, const QvTree* node, int number, int w0)
{
    const int height = node->m_nHeight;
    const int left = node->m_nLeft - m_nScrollX;
    const int right = node->m_nRight - m_nScrollX;
    // A row with no width or height, such as a hidden one, draws nothing, not even a connector.
    if (right - left <= 0 || height <= 0)
        return;
    const int top = node->m_nTop - m_nScrollY;
    // A row outside the view still draws its connector, which can run up into the view.
    const bool inView = SpanMeets(top, top + height, m_rcClient);
    // The grid line and the selection band run to the right end of all columns, not only the tree
    // column.
    const int rowEnd = m_nTotalWidth - m_nScrollX;
    if (inView) {
        g.DrawLine(QPointF(left + w0, top), QPointF(left + w0, top + height), 1, GridLine);
        if (node == m_pSelected)
            g.FillRect(QRectF(left, top + 1, rowEnd - left, height), SelectedBand);
        const QRectF numberCell(left, top, w0, height);
        g.DrawCell(numberCell, 1, CellBorder);
        // The number shown is the row's index in layout order, where the body root is index 0.
        g.DrawTextCentred(QString::number(number), numberCell, TextPoints, Black);
        g.DrawLine(QPointF(left, top + height), QPointF(rowEnd, top + height), 1, GridLine);
    }

    const int boxX = node->m_nBoxX - m_nScrollX;
    const int midY = node->m_nMidY - m_nScrollY;
    if (inView)
        g.DrawDottedLine(QPointF(boxX, midY), QPointF(boxX + m_nStub, midY), 1, Black);
    DrawConnector(g, node);
    if (inView) {
        if (node->HasChildren()) {
            const QImage& box = ExpandBox(node->m_bExpanded);
            // The box centres on the tree line and on the row; for a row 20 high the 11-pixel box
            // sits at top + 5.
            g.DrawImage(boxX - m_nBoxHalf, top + (height - box.height() + 1) / 2, box);
        }
        g.DrawTextLeft(node->GetText(), QRectF(boxX + m_nStub, top, node->m_nWidth - m_nStub, height), TextPoints,
                       Black);
        // Further cells start at the tree column's right edge on the view.
        DrawRowCells(g, node, right, top);
    }
}

void QvChart::DrawConnector(CChartPainter& g, const QvTree* node)
{
    if (node->m_nRight - node->m_nLeft <= 0 || node->m_nHeight <= 0)
        return;
    // A first child of the body root keeps upTo at its own middle and so draws no connector.
    int upTo = node->m_nMidY;
    if (const QvTree* prev = node->m_pPrev) {
        upTo = prev->m_nMidY;
        // When the previous sibling has an expand box and its middle lies below the header on the
        // view, the line stops m_nBoxHalf below that middle, under the box.
        if (prev->HasChildren() && prev->m_nMidY - m_nScrollY > m_nHeaderHeight)
            upTo += m_nBoxHalf;
    } else if (node->m_pParent && node->m_pParent != &m_body) {
        upTo = node->m_pParent->m_nMidY;
    }
    const int boxX = node->m_nBoxX - m_nScrollX;
    const int midY = node->m_nMidY - m_nScrollY;
    upTo -= m_nScrollY;
    // Nothing is drawn for a line of zero length or one wholly outside the client.
    if (upTo != midY && SpanMeets(upTo, midY, m_rcClient))
        g.DrawDottedLine(QPointF(boxX, midY), QPointF(boxX, upTo), 1, Black);
}

void QvChart::DrawRowCells(CChartPainter& g, const QvTree* node, int left, int top)
{
    const int height = node->m_nHeight;
    // Columns 0 and 1 are the number and tree columns, so item i goes in column i + 2; columns
    // past a row's items stay blank and items past the columns are not drawn.
    const int shown = std::min(node->ItemCount(), m_nColumns - 2);
    int x = left;
    for (int i = 0; i < shown; ++i) {
        const int column = i + 2;
        const int width = m_colWidths[column];
        const QString& text = node->CellText(i);
        // A column with no recorded kind gets -1 and draws nothing.
        const int kind = column < m_colKinds.size() ? m_colKinds[column] : -1;
        if (kind == 0) {
            g.DrawTextCentred(text, QRectF(x, top, width, height), TextPoints, Black);
        } else if (kind == 1 && text != QLatin1String("0")) {
            QRectF bar(x, top + height / 4, width, height / 2);
            FitTimeBar(bar, TextToInt(text));
            // FitTimeBar can leave a width of 0 or less, and then nothing is drawn.
            if (bar.width() > 0)
                g.FillColourRect(bar, node->m_item.m_strText3, 0);
        }
        x += width;
    }
}

void QvChart::FitTimeBar(QRectF& bar, int value)
{
    // Pixels per minute from the cell width rounded down plus one; a 143-pixel cell gives 144 /
    // 1440 = 0.1.
    const float perMinute = static_cast<float>(static_cast<int>(bar.width() + 1)) / DayMinutes;
    const float width = static_cast<float>(bar.width());
    // 1..1440 keeps the left edge: 600 minutes gives width 60. Values matching no branch, such as
    // 0 or 2000, leave the bar across the whole cell.
    if (value >= 1 && value <= DayMinutes) {
        bar.setWidth(static_cast<int>(value * perMinute));
    } else if (value >= -DayMinutes && value <= -1) {
        const int shift = static_cast<int>(width - std::abs(value) * perMinute);
        bar.moveLeft(bar.left() + shift);
        bar.setWidth(width - shift);
    } else if (value >= 10000) {
        const int start = value / 10000;
        const int tail = value % 10000;
        const int shift = static_cast<int>(start * perMinute);
        float rest = width - shift - static_cast<int>(tail * perMinute);
        // A rest of exactly 0 becomes 1 so the bar keeps a width and is drawn.
        if (rest == 0)
            rest = 1;
        bar.moveLeft(bar.left() + shift);
        bar.setWidth(rest);
    }
}

int QvChart::ColumnAt(int x) const
{
    // Walks right edges from the scrolled left: for widths 30 and 200 and no scroll, x 29 is
    // column 0, x 30 column 1 and x 230 or more gives -1.
    int edge = -m_nScrollX;
    for (int i = 0; i < m_colWidths.size(); ++i) {
        edge += m_colWidths[i];
        if (edge > x)
            return i;
    }
    return -1;
}

void QvChart::mousePressEvent(QMouseEvent* event)
{
    if (m_nKind != KindTreeList)
        return QAbstractScrollArea::mousePressEvent(event);
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        OnLeftDown(pos.x(), pos.y());
    else if (event->button() == Qt::RightButton)
        OnRightDown(pos.x(), pos.y());
}

void QvChart::OnLeftDown(int x, int y)
{
    setFocus(Qt::MouseFocusReason);
    m_bColumnDrag = false;
    m_nColumnDragStart = 0;
    m_nColumnDragMin = 0;
    // The first border within reach wins; the minimum offset of -width lets it move left no
    // further than its column's left edge.
    int edge = -m_nScrollX;
    for (const int width : m_colWidths) {
        edge += width;
        if (std::abs(x - edge) <= BorderReach) {
            m_bColumnDrag = true;
            m_nColumnDragStart = edge;
            m_nColumnDragMin = -width;
            break;
        }
    }
    m_bRowDrag = false;
    m_nRowDragStart = 0;
    m_nRowDragMin = 0;
    // Row borders are searched from the body's top on the view.
    const int firstBorder = m_nHeaderHeight - m_nScrollY;
    if (const int border = m_rows.BorderNear(y, firstBorder, BorderReach); border >= 0) {
        m_bRowDrag = true;
        m_nRowDragStart = firstBorder + m_rows.HeightsThrough(border);
        // The minimum offset lets the border rise no higher than the top of the row whose bottom
        // it is.
        m_nRowDragMin = -m_rows.Heights()[border];
    }
    // A press on a border, right of the last column or on the header neither selects nor toggles.
    if (m_bColumnDrag || m_bRowDrag || x >= m_nTotalWidth - m_nScrollX || y <= m_nHeaderHeight - m_nScrollY)
        return;
    bool hit = false;
    QvTree* row = m_body.HitTest(x + m_nScrollX, y + m_nScrollY, hit);
    if (!hit)
        return;
    m_pSelected = row;
    // Only a press in the tree column within m_nBoxHit of the row's tree line toggles it;
    // elsewhere the row is only selected.
    if (ColumnAt(x) == 1 && std::abs(x + m_nScrollX - row->m_nBoxX) <= m_nBoxHit)
        ToggleRow(row);
    Repaint();
}

void QvChart::ToggleRow(QvTree* row)
{
    // Visibility is set from the state before the toggle, so collapsing hides the subtree and
    // expanding shows it.
    QvTree::SetSubtreeVisible(row, !row->m_bExpanded);
    row->ToggleExpanded();
    // With the count reset and delta 0 the pass only zeroes rows that are hidden or under a
    // collapsed parent; it resizes none.
    m_nLayoutCount = 0;
    m_pLastNode = nullptr;
    RelayoutRows(0, 0);
    Repaint();
}

void QvChart::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (m_nKind != KindTreeList || event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mouseDoubleClickEvent(event);
    const QPoint pos = event->position().toPoint();
    // On a row, a double click toggles it without the box test a single press needs.
    if (pos.y() <= m_nHeaderHeight - m_nScrollY)
        return;
    bool hit = false;
    QvTree* row = m_body.HitTest(pos.x() + m_nScrollX, pos.y() + m_nScrollY, hit);
    if (hit)
        ToggleRow(row);
}

void QvChart::OnRightDown(int x, int y)
{
    if (y <= m_nHeaderHeight - m_nScrollY)
        return;
    bool hit = false;
    QvTree* row = m_body.HitTest(x + m_nScrollX, y + m_nScrollY, hit);
    if (!hit)
        return;
    m_pSelected = row;
    // A press right of every column counts as column 0.
    const int column = std::max(ColumnAt(x), 0);
    Repaint();
    // Repaint only schedules an update, so the button is pressed before the new selection is
    // painted.
    PressColumnButton(column);
}

void QvChart::PressColumnButton(int column)
{
    // Nothing is pressed without a finder, or for a column whose leaf has no positive button
    // number.
    if (column >= m_colButtons.size() || m_colButtons[column] <= 0 || !m_findControl)
        return;
    // A control that is missing, not a button or disabled is not clicked.
    auto* button = qobject_cast<QAbstractButton*>(m_findControl(ControlIdBase + m_colButtons[column]));
    if (button && button->isEnabled())
        button->click();
}

void QvChart::mouseMoveEvent(QMouseEvent* event)
{
    if (m_nKind != KindTreeList)
        return QAbstractScrollArea::mouseMoveEvent(event);
    const QPoint pos = event->position().toPoint();
    viewport()->setCursor(CursorAt(pos.x(), pos.y()));
    // The guides are clamped to the drag minimum; with no drag both start and minimum are 0, so
    // they stay at 0 or more.
    m_nDragX = std::max(pos.x(), m_nColumnDragStart + m_nColumnDragMin);
    m_nDragY = std::max(pos.y(), m_nRowDragStart + m_nRowDragMin);
    Repaint();
}

Qt::CursorShape QvChart::CursorAt(int x, int y) const
{
    // Starting from the current shape keeps the resize cursor while a drag moves off its border.
    Qt::CursorShape shape = viewport()->cursor().shape();
    bool onColumn = false;
    int edge = -m_nScrollX;
    for (const int width : m_colWidths) {
        edge += width;
        onColumn = onColumn || std::abs(x - edge) <= BorderReach;
    }
    if (onColumn)
        shape = Qt::SizeHorCursor;
    else if (!m_bColumnDrag)
        shape = Qt::ArrowCursor;
    // Row-border shapes apply only below the header and within the columns' width, and take over
    // from the column shape there.
    if (y > m_nHeaderHeight - m_nScrollY && x <= m_nTotalWidth) {
        if (m_rows.BorderNear(y, m_nHeaderHeight - m_nScrollY, BorderReach) >= 0)
            shape = Qt::SizeVerCursor;
        else if (!m_bRowDrag)
            shape = Qt::ArrowCursor;
    }
    return shape;
}

void QvChart::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // A left release over the widget but outside the viewport lands on a scroll bar.
    if (event->button() == Qt::LeftButton && !viewport()->rect().contains(pos)
        && rect().contains(viewport()->mapTo(this, pos))) {
        ShowMessage(ChartTexts::NonClientRelease);
        // A drag let go over a scroll bar ends there; left running it would
        // follow the mouse until the next click.
        if (m_nKind == KindTreeList)
            OnLeftUp(pos.x(), pos.y());
        return;
    }
    if (m_nKind != KindTreeList || event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mouseReleaseEvent(event);
    OnLeftUp(pos.x(), pos.y());
}

void QvChart::OnLeftUp(int x, int y)
{
    if (m_bColumnDrag) {
        // Clamped as the guide was, so a column's width cannot go below zero.
        const int end = std::max(x, m_nColumnDragStart + m_nColumnDragMin);
        m_pLastNode = nullptr;
        // The header lies in content coordinates; the dragged border was
        // found on the scrolled view.
        ShiftColumnEdges(m_nColumnDragStart + m_nScrollX, end - m_nColumnDragStart);
    }
    if (m_bRowDrag) {
        const int end = std::max(y, m_nRowDragStart + m_nRowDragMin);
        // The border is passed on the view; RelayoutRows adds the vertical scroll.
        m_nLayoutCount = 0;
        m_pLastNode = nullptr;
        RelayoutRows(m_nRowDragStart, end - m_nRowDragStart);
    }
    m_bColumnDrag = false;
    m_bRowDrag = false;
    // Both drags end whether or not one ran.
    m_nColumnDragStart = m_nColumnDragMin = 0;
    m_nRowDragStart = m_nRowDragMin = 0;
    m_nDragX = m_nDragY = 0;
    Repaint();
}

void QvChart::ShiftColumnEdges(int edge, int delta)
{
    // Each header node is compared with the border's content x: for border 100 and delta 20, a
    // node 40..100 widens to 40..120 and a node 100..150 moves to 120..170.
    QvTree::WalkPreOrder(&m_header, [&](QvTree* node) {
        m_pLastNode = node;
        if (node->m_nLeft == edge && node->m_nRight == edge) {
            // A zero-width node on the border moves with a leftward drag; widening it is undone
            // when the next sibling has no width, and otherwise the nodes beside it give up the
            // width.
            if (delta <= 0) {
                node->m_nLeft += delta;
                node->m_nRight += delta;
            } else {
                node->m_nWidth += delta;
                node->m_nRight += delta;
                if (node->m_pNext && node->m_pNext->m_nWidth <= 0) {
                    node->m_nWidth -= delta;
                    node->m_nRight -= delta;
                } else {
                    ShiftColumnEdgesBeside(edge, delta, node);
                }
            }
        } else if (node->m_nLeft < edge && edge <= node->m_nRight) {
            node->m_nWidth += delta;
            node->m_nRight += delta;
        } else if (node->m_nLeft >= edge) {
            node->m_nLeft += delta;
            node->m_nRight += delta;
        }
        return true;
    });
}

void QvChart::ShiftColumnEdgesBeside(int edge, int delta, const QvTree* grown)
{
    QvTree::Walk(&m_header, [&](QvTree* node) {
        // The grown node and nodes whose bottom is below its own are stepped over.
        if (node == grown || node->m_nBottom > grown->m_nBottom)
            return QvTree::WalkStep::Over;
        // A node is beside the border when one of its edges, with delta taken back off, lies on
        // it.
        if (node->m_nRight - delta == edge || node->m_nLeft - delta == edge) {
            // Nodes on the grown node's level give the width back at their right; an ancestor
            // grows to its left; other nodes reaching the grown node's left shrink at their right.
            if (node->m_nBottom == grown->m_nBottom) {
                node->m_nWidth -= delta;
                node->m_nRight -= delta;
            } else if (grown->IsWithin(node)) {
                if (node->m_nLeft >= grown->m_nLeft && grown->m_nRight < node->m_nRight) {
                    node->m_nWidth += delta;
                    node->m_nLeft -= delta;
                }
            } else if (node->m_nRight >= grown->m_nLeft) {
                node->m_nWidth -= delta;
                node->m_nRight -= delta;
            }
        }
        return QvTree::WalkStep::Into;
    });
}

void QvChart::RelayoutRows(int edge, int delta)
{
    // The rows were placed as on a board that is not scrolled.
    QvTree::WalkPreOrder(&m_body, [&](QvTree* node) {
        RelayoutRow(node, edge + m_nScrollY, delta);
        return true;
    });
    // Heights changed, so the next paint lays the rows out again.
    m_bLayoutStale = true;
}

void QvChart::RelayoutRow(QvTree* node, int edge, int delta)
{
    ++m_nLayoutCount;
    if (node->m_pParent) {
        // A row already not visible, or under a collapsed parent, gets height 0.
        if (!node->m_bVisible || !node->m_pParent->m_bExpanded) {
            node->m_nHeight = 0;
            node->m_bVisible = false;
        } else if (m_nLayoutCount > 1) {
            // The row whose bottom is the border takes the drag: a row 40..60 with the border at
            // 60 dragged by -10 becomes 10 high, and the saved height records it.
            if (node->m_nTop < edge && node->m_nBottom == edge) {
                node->m_nHeight += delta;
                node->m_nSavedHeight = node->m_nHeight;
            } else if (node->m_nHeight == 0 && node->m_nTop == edge && delta > 0) {
                node->m_nHeight += delta;
                node->m_nSavedHeight = node->m_nHeight;
                if (m_pLastNode && m_pLastNode != &m_body) {
                    m_pLastNode->m_nHeight -= delta;
                    m_pLastNode->m_nSavedHeight = m_pLastNode->m_nHeight;
                }
            }
        }
    }
    // Leaves the previous node of the walk for the next call.
    m_pLastNode = node;
}

void QvChart::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    // When all fits, or the board is not a tree list, the ignored event goes on to the parent.
    if (m_nKind != KindTreeList || viewport()->height() >= m_nHeaderHeight + m_nBodyHeight) {
        event->ignore();
        return;
    }
    event->accept();
    if (delta == 0)
        return;
    QScrollBar* bar = verticalScrollBar();
    // A downward turn (negative delta) adds WheelStep; setValue clamps to the range, and the area
    // then calls scrollContentsBy.
    bar->setValue(bar->value() + (delta < 0 ? WheelStep : -WheelStep));
    Repaint();
}

void QvChart::scrollContentsBy(int, int)
{
    // The offsets are read from the bars, not summed from dx and dy, so they match the bar values.
    m_nScrollX = horizontalScrollBar()->value();
    m_nScrollY = verticalScrollBar()->value();
    Repaint();
}

void QvChart::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (m_nKind != KindTreeList)
        return;
    // A resize returns the view to the top-left.
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    m_nScrollX = m_nScrollY = 0;
    // Runs at once, outside a paint, with the sizes from the last paint.
    UpdateScrollBars();
    Repaint();
}

void QvChart::RequestScrollBarUpdate()
{
    // Showing or hiding a bar resizes the client area, which must not happen
    // inside a repaint.
    if (m_bScrollBarsPending)
        return;
    // The flag merges the requests of repeated paints into one queued update; the zero timer runs
    // it after the current event, and the context object drops it if the board is destroyed first.
    m_bScrollBarsPending = true;
    QTimer::singleShot(0, this, [this] {
        m_bScrollBarsPending = false;
        UpdateScrollBars();
    });
}

void QvChart::UpdateScrollBars()
{
    const QSize client = viewport()->size();
    const auto apply = [](QScrollBar* bar, int content, int page) {
        // Content 500 on a page of 300 gives page step 300 and range 0..201; content that fits
        // gets range 0 and its bar is turned off.
        if (page < content) {
            bar->setPageStep(page);
            bar->setRange(0, content - page + 1);
        } else {
            bar->setRange(0, 0);
        }
        return page < content ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    };
    // Vertical content is the header plus the body height; horizontal content is the total column
    // width.
    const Qt::ScrollBarPolicy vertical =
        apply(verticalScrollBar(), m_nHeaderHeight + m_nBodyHeight, client.height());
    const Qt::ScrollBarPolicy horizontal = apply(horizontalScrollBar(), m_nTotalWidth, client.width());
    // Each policy is set only when it changes, as showing or hiding a bar resizes the viewport.
    if (verticalScrollBarPolicy() != vertical)
        setVerticalScrollBarPolicy(vertical);
    if (horizontalScrollBarPolicy() != horizontal)
        setHorizontalScrollBarPolicy(horizontal);
}
