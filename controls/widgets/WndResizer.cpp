/*
 * Lays out the controls of a hooked window by a tree of panels. Each panel records its distances
 * to its parent's edges when it is added, and on every resize a parent re-places its children by
 * their anchor bits and size limits, working down the tree. CWndResizer watches the window through
 * an event filter: a resize sets the root to the layout area, lays out the tree, moves each
 * control panel's widget and pushes the root's limits to the window. Split containers keep two
 * panes and a draggable bar whose position is kept as a ratio. Panels are found by case-folded
 * name. Hook must come before any anchor or split call, which need the window and the control
 * lookup.
 */
#include "WndResizer.h"

#include "ColorRef.h"
#include "WidgetTexts.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSizeGrip>
#include <QWidget>

#include <algorithm>
#include <functional>

namespace {

using CRect = CWndResizer::CRect;

// The grip of a splitter bar: its length along the bar and its squares.
constexpr int SplitterGripLength = 12;
// A splitter grip's dots are 2×2 squares started every 4 pixels, so a 12-long grip holds three of
// them.
constexpr int GripSquare = 2;
constexpr int GripStep = 4;

// The anchor bits of one axis, so LayoutAxis can serve both directions.
struct Axis
{
    // startGivesWay is the priority bit: when a stretched child is clipped by its size limits, the
    // start edge moves and the end edge stays put.
    unsigned start, end, centre, startGivesWay;
};
constexpr Axis Horizontal{CWndResizer::ANCHOR_LEFT, CWndResizer::ANCHOR_RIGHT,
                          CWndResizer::ANCHOR_HORIZONTALLY_CENTERED, CWndResizer::ANCHOR_PRIORITY_RIGHT};
constexpr Axis Vertical{CWndResizer::ANCHOR_TOP, CWndResizer::ANCHOR_BOTTOM,
                        CWndResizer::ANCHOR_VERTICALLY_CENTERED, CWndResizer::ANCHOR_PRIORITY_BOTTOM};

// Places one edge pair [childStart, childEnd) of a child inside its parent's
// [parentStart, parentEnd) by the child's anchors along one axis.
void LayoutAxis(const Axis& axis, unsigned anchor, int parentStart, int parentEnd, int marginStart, int marginEnd,
                int minSize, int maxSize, int& childStart, int& childEnd)
{
    // Size is the child's present extent, so a child anchored to one side keeps its last size,
    // clamped to min and max. Centred example: parent 0..100 and size 30 give 35..65. Stretched
    // example: parent 0..200, margins 10 and 10, max 100: the edges go to 10..190 and are then
    // clipped to 10..110, or to 90..190 when the priority bit is set.
    const int size = childEnd - childStart;
    const int parentSize = parentEnd - parentStart;
    const auto limited = [&](int s) { return std::min(std::max(s, minSize), maxSize); };
    if (anchor & axis.centre) {
        const int fitted = limited(size);
        childStart = parentStart + (parentSize - fitted) / 2;
        childEnd = childStart + fitted;
    } else if ((anchor & axis.start) && (anchor & axis.end)) {
        childStart = parentStart + marginStart;
        childEnd = parentEnd - marginEnd;
        const int fitted = limited(childEnd - childStart);
        if (fitted != childEnd - childStart) {
            if (anchor & axis.startGivesWay)
                childStart = childEnd - fitted;
            else
                childEnd = childStart + fitted;
        }
    } else if (anchor & axis.end) {
        // Anchored to the end alone, the end keeps its margin and the start follows from the
        // clamped size.
        childEnd = parentEnd - marginEnd;
        childStart = childEnd - limited(size);
    } else {
        // With no bit of this axis set, the child keeps its start margin.
        childStart = parentStart + marginStart;
        childEnd = childStart + limited(size);
    }
}

// FromQRect sets right to left plus width rather than using QRect::right(), so a CRect's right and
// bottom lie one past the last pixel. These two helpers convert both ways on that basis.
QRect ToQRect(const CRect& r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}

CRect FromQRect(const QRect& r)
{
    return CRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// Visits in pre-order, each parent before its children.
void ForEachPanel(CWndResizer::CPanel* panel, const std::function<void(CWndResizer::CPanel*)>& visit)
{
    visit(panel);
    for (CWndResizer::CPanel* child : panel->m_children)
        ForEachPanel(child, visit);
}

// Skips empty areas, such as a previous rectangle that was never set.
void RepaintArea(QWidget* window, const CRect& area)
{
    if (window && area.Width() > 0 && area.Height() > 0)
        window->update(ToQRect(area));
}

} // namespace

// ---- rectangles and panels --------------------------------------------------

bool CWndResizer::CRect::Intersects(const CRect& other) const
{
    // Edges that only touch do not intersect: a.right equal to b.left gives false.
    return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
}

// A panel owns its children, so deleting one panel frees its whole subtree.
CWndResizer::CPanel::~CPanel()
{
    for (CPanel* child : m_children)
        delete child;
}

// The parent's m_rect must already be final, because each child is placed from it with the offsets
// recorded in AddChild. The child is then laid out in turn.
void CWndResizer::CPanel::OnResized()
{
    for (CPanel* child : m_children) {
        CRect r = child->m_rect;
        LayoutAxis(Horizontal, child->m_nAnchor, m_rect.left, m_rect.right, child->m_nLeftOffset,
                   child->m_nRightOffset, child->m_minSize.width(), child->m_maxSize.width(), r.left, r.right);
        LayoutAxis(Vertical, child->m_nAnchor, m_rect.top, m_rect.bottom, child->m_nTopOffset,
                   child->m_nBottomOffset, child->m_minSize.height(), child->m_maxSize.height(), r.top, r.bottom);
        child->m_rect = r;
        child->OnResized();
    }
}

// A panel still held by another parent is first detached, through that parent's possibly
// overridden RemoveChild. The add fails if that parent refuses. Offsets come from the rectangles
// as they are now: a parent at 0..400 and a child at 10..390 give left and right offsets of 10.
bool CWndResizer::CPanel::AddChild(CPanel* panel)
{
    if (panel->m_pParent && !panel->m_pParent->RemoveChild(panel))
        return false;
    panel->m_nLeftOffset = panel->m_rect.left - m_rect.left;
    panel->m_nTopOffset = panel->m_rect.top - m_rect.top;
    panel->m_nRightOffset = m_rect.right - panel->m_rect.right;
    panel->m_nBottomOffset = m_rect.bottom - panel->m_rect.bottom;
    panel->m_pParent = this;
    m_children.push_back(panel);
    return true;
}

bool CWndResizer::CPanel::RemoveChild(CPanel* panel)
{
    const auto found = std::find(m_children.begin(), m_children.end(), panel);
    if (found == m_children.end())
        return false;
    m_children.erase(found);
    panel->m_pParent = nullptr;
    return true;
}

// An axis with no bit set is filled with its default. ANCHOR_RIGHT alone becomes ANCHOR_RIGHT |
// ANCHOR_TOP.
bool CWndResizer::CPanel::SetAnchor(unsigned anchor)
{
    if (!(anchor & (ANCHOR_TOP | ANCHOR_BOTTOM | ANCHOR_VERTICALLY_CENTERED)))
        anchor |= ANCHOR_TOP;
    if (!(anchor & (ANCHOR_LEFT | ANCHOR_RIGHT | ANCHOR_HORIZONTALLY_CENTERED)))
        anchor |= ANCHOR_LEFT;
    m_nAnchor = anchor;
    return true;
}

// Min and max stay ordered in each dimension; a minimum above the current maximum is refused.
bool CWndResizer::CPanel::SetMinSize(const QSize& size)
{
    if (size.width() > m_maxSize.width() || size.height() > m_maxSize.height())
        return false;
    m_minSize = size;
    return true;
}

// The mirror of SetMinSize: a maximum below the current minimum is refused.
bool CWndResizer::CPanel::SetMaxSize(const QSize& size)
{
    if (size.width() < m_minSize.width() || size.height() < m_minSize.height())
        return false;
    m_maxSize = size;
    return true;
}

QString CWndResizer::CPanel::ToString() const
{
    // Each arg fills the lowest remaining placeholder of the description text, so the order of
    // these calls must follow it.
    return QString::fromLatin1(WidgetTexts::PanelDescription)
        .arg(m_strName, GetTypeName())
        .arg(m_nAnchor)
        .arg(m_rect.Width())
        .arg(m_rect.Height())
        .arg(m_rect.left)
        .arg(m_rect.top)
        .arg(m_rect.right)
        .arg(m_rect.bottom)
        .arg(m_minSize.width())
        .arg(m_minSize.height())
        .arg(m_maxSize.width())
        .arg(m_maxSize.height())
        .arg(m_pParent ? m_pParent->m_strName : QString::fromLatin1(WidgetTexts::NoParent))
        .arg(m_children.size());
}

QString CWndResizer::CPanel::GetTypeName() const
{
    return QStringLiteral("CPanel");
}

// Walks up to the root, which holds the window. A panel with no root above it gives null.
QWidget* CWndResizer::CPanel::GetHookedWnd() const
{
    return m_pParent ? m_pParent->GetHookedWnd() : nullptr;
}

QString CWndResizer::CRootPanel::GetTypeName() const
{
    return QStringLiteral("CRootPanel");
}

QWidget* CWndResizer::CRootPanel::GetHookedWnd() const
{
    return m_pHookWnd;
}

QString CWndResizer::CUIPanel::GetTypeName() const
{
    return QStringLiteral("CUIPanel");
}

void CWndResizer::CVisualPanel::OnResized()
{
    // Repaints both the old and the new area, so a moved grip leaves no trace where it was.
    // m_rcPrev then remembers the new area.
    CPanel::OnResized();
    QWidget* window = GetHookedWnd();
    RepaintArea(window, m_rcPrev);
    RepaintArea(window, m_rect);
    m_rcPrev = m_rect;
}

QString CWndResizer::CVisualPanel::GetTypeName() const
{
    return QStringLiteral("CVisualPanel");
}

QString CWndResizer::CGripperPanel::GetTypeName() const
{
    return QStringLiteral("CGripperPanel");
}

void CWndResizer::CGripperPanel::Draw(QPainter& dc)
{
    QWidget* window = GetHookedWnd();
    if (!window)
        return;
    // The style's own size grip is drawn for the bottom-right corner, in the panel's rectangle.
    QStyleOptionSizeGrip grip;
    grip.initFrom(window);
    grip.rect = ToQRect(m_rect);
    grip.corner = Qt::BottomRightCorner;
    window->style()->drawControl(QStyle::CE_SizeGrip, &grip, &dc, window);
}

QString CWndResizer::CSplitterGripperPanel::GetTypeName() const
{
    return QStringLiteral("CSplitterGripperPanel");
}

void CWndResizer::CSplitterGripperPanel::Draw(QPainter& dc)
{
    // Raised dots along the grip: lit squares one pixel off, shaded ones on
    // the line.
    const bool down = m_nOrientation == SPLIT_CONTAINER_H;
    const int end = down ? m_rect.bottom : m_rect.right;
    const auto squares = [&](int offset, const QColor& colour) {
        for (int along = (down ? m_rect.top : m_rect.left) + offset; along + GripSquare <= end; along += GripStep) {
            const QPoint at = down ? QPoint(m_rect.left + offset, along) : QPoint(along, m_rect.top + offset);
            dc.fillRect(QRect(at, QSize(GripSquare, GripSquare)), colour);
        }
    };
    // The white squares go first, one pixel off along and across. The shadow squares drawn over
    // them leave a white edge that looks raised; the other order would hide the shadow instead.
    squares(1, Qt::white);
    squares(0, GetSysColor(SysColor::BtnShadow));
}

// The grip starts 12 long along the bar, centred, and zero thick. Its 2×2 minimum with centred
// anchors gives it thickness at the first layout: a bar at 100..106 puts it at 102..104.
CWndResizer::CSpitterPanel::CSpitterPanel(const CRect& rect, int orientation)
    : CPanel(rect), m_nOrientation(orientation)
{
    CRect grip;
    if (orientation == SPLIT_CONTAINER_H) {
        grip.left = grip.right = rect.left + rect.Width() / 2;
        grip.top = rect.top + (rect.Height() - SplitterGripLength) / 2;
        grip.bottom = grip.top + SplitterGripLength;
    } else {
        grip.top = grip.bottom = rect.top + rect.Height() / 2;
        grip.left = rect.left + (rect.Width() - SplitterGripLength) / 2;
        grip.right = grip.left + SplitterGripLength;
    }
    m_pGrippePanel = new CSplitterGripperPanel(grip, orientation);
    m_pGrippePanel->m_minSize = QSize(2, 2);
    m_pGrippePanel->m_nAnchor = ANCHOR_HORIZONTALLY_CENTERED | ANCHOR_VERTICALLY_CENTERED;
    CPanel::AddChild(m_pGrippePanel);
}

QString CWndResizer::CSpitterPanel::GetTypeName() const
{
    return QStringLiteral("CSpitterPanel");
}

// The pane takes over the wrapped panel's name and limits, and the wrapped panel stretches to fill
// the pane. Its name is cleared so that only the pane answers to it once renamed.
CWndResizer::CSplitPanel::CSplitPanel(CPanel* panel) : CPanel(panel->m_rect), m_pOriginalPanel(panel)
{
    m_strName = panel->m_strName;
    m_minSize = panel->m_minSize;
    m_maxSize = panel->m_maxSize;
    panel->m_strName.clear();
    panel->m_nAnchor = ANCHOR_ALL;
    CPanel::AddChild(panel);
}

bool CWndResizer::CSplitPanel::AddChild(CPanel* panel)
{
    // Children given to the pane go inside the wrapped panel, which fills it.
    return m_pOriginalPanel->AddChild(panel);
}

bool CWndResizer::CSplitPanel::RemoveChild(CPanel* panel)
{
    return m_pOriginalPanel->RemoveChild(panel);
}

bool CWndResizer::CSplitPanel::SetAnchor(unsigned)
{
    // Pane anchors are set by the container, so outside changes are refused.
    return false;
}

QString CWndResizer::CSplitPanel::GetTypeName() const
{
    return QStringLiteral("CSplitPanel");
}

CWndResizer::CSplitContainer::CSplitContainer(CSplitPanel* first, CSplitPanel* second, int orientation)
    : m_nOrientation(orientation), m_pPanel1(first), m_pPanel2(second)
{
    // The container spans both panes, and the bar is the gap between them. Example: panes at
    // 0..100 and 110..300 give a container 0..300, a 10-wide bar and a ratio of 100/300.
    const CRect& a = first->m_rect;
    const CRect& b = second->m_rect;
    m_rect = CRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                   std::max(a.bottom, b.bottom)};
    CRect bar = m_rect;
    if (orientation == SPLIT_CONTAINER_H) {
        bar.left = a.right;
        bar.right = b.left;
        m_nSplitterSize = bar.Width();
        // The first pane holds the left edge and the second the right, both stretching along the
        // bar.
        first->m_nAnchor = ANCHOR_LEFT | ANCHOR_TOP | ANCHOR_BOTTOM;
        second->m_nAnchor = ANCHOR_TOP | ANCHOR_RIGHT | ANCHOR_BOTTOM;
        m_nRatio = m_rect.Width() ? double(a.Width()) / m_rect.Width() : 0.5;
    } else {
        bar.top = a.bottom;
        bar.bottom = b.top;
        m_nSplitterSize = bar.Height();
        first->m_nAnchor = ANCHOR_LEFT | ANCHOR_TOP | ANCHOR_RIGHT;
        second->m_nAnchor = ANCHOR_LEFT | ANCHOR_RIGHT | ANCHOR_BOTTOM;
        m_nRatio = m_rect.Height() ? double(a.Height()) / m_rect.Height() : 0.5;
    }
    m_pSplitter = new CSpitterPanel(bar, orientation);
    // These explicit base calls bypass the three-child cap of the override. After them the
    // container is full.
    CPanel::AddChild(first);
    CPanel::AddChild(m_pSplitter);
    CPanel::AddChild(second);
}

void CWndResizer::CSplitContainer::OnResized()
{
    // The general anchor pass fixes the outer edges: the first pane's start and the second's end
    // sit on the container's edges. The ratio then places the bar.
    CPanel::OnResized();
    CRect& first = m_pPanel1->m_rect;
    CRect& second = m_pPanel2->m_rect;
    CRect& bar = m_pSplitter->m_rect;
    if (m_nOrientation == SPLIT_CONTAINER_H) {
        // Below the container's own minimum the anchor pass result stands.
        if (m_rect.Width() < m_minSize.width())
            return;
        // Example: width 600 with ratio 1/3 puts first.right 200 from the left edge, and
        // second.left 10 further for a 10-wide bar.
        first.right = first.left + int(m_nRatio * m_rect.Width());
        if (first.Width() < m_pPanel1->m_minSize.width())
            first.right = first.left + m_pPanel1->m_minSize.width();
        second.left = first.right + m_nSplitterSize;
        // The second pane's minimum wins over the first's: a container 0..300 with ratio 0.9 and a
        // second minimum of 50 ends with first.right at 240 and second.left at 250.
        if (second.Width() < m_pPanel2->m_minSize.width()) {
            second.left = second.right - m_pPanel2->m_minSize.width();
            first.right = second.left - m_nSplitterSize;
        }
        bar = CRect{first.right, m_rect.top, second.left, m_rect.bottom};
    } else {
        if (m_rect.Height() < m_minSize.height())
            return;
        first.bottom = first.top + int(m_nRatio * m_rect.Height());
        if (first.Height() < m_pPanel1->m_minSize.height())
            first.bottom = first.top + m_pPanel1->m_minSize.height();
        second.top = first.bottom + m_nSplitterSize;
        if (second.Height() < m_pPanel2->m_minSize.height()) {
            second.top = second.bottom - m_pPanel2->m_minSize.height();
            first.bottom = second.top - m_nSplitterSize;
        }
        bar = CRect{m_rect.left, first.bottom, m_rect.right, second.top};
    }
    // The panes' contents are laid out again, since their rectangles changed after the anchor
    // pass.
    m_pPanel1->OnResized();
    m_pPanel2->OnResized();
    m_pSplitter->OnResized();
}

bool CWndResizer::CSplitContainer::AddChild(CPanel* panel)
{
    // Only the two panes and the splitter fit.
    if (m_children.size() >= 3)
        return false;
    return CPanel::AddChild(panel);
}

bool CWndResizer::CSplitContainer::RemoveChild(CPanel*)
{
    // Panes cannot be taken out of a container.
    return false;
}

QString CWndResizer::CSplitContainer::GetTypeName() const
{
    return QStringLiteral("CSplitContainer");
}

// ---- the resizer ------------------------------------------------------------

CWndResizer::CWndResizer()
{
    NamePanel(&m_root, QString::fromLatin1(WidgetTexts::RootPanelName));
}

CWndResizer::~CWndResizer()
{
    // Unhooking frees every panel the resizer made.
    Unhook();
}

bool CWndResizer::Hook(QWidget* dialog, ControlLookup lookup)
{
    if (!dialog)
        return false;
    // A second Hook drops all panels of the first, so anchors and splits must be set again.
    Unhook();
    m_pHookedWnd = dialog;
    m_lookup = std::move(lookup);
    m_root.m_pHookWnd = dialog;
    m_root.m_rect = LayoutArea();

    // The resize grip is a square as thick as a scroll bar, in the bottom-right corner of the
    // area, anchored there.
    const int gripWidth = dialog->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, dialog);
    const CRect& area = m_root.m_rect;
    auto* grip = new CGripperPanel(CRect{area.right - gripWidth, area.bottom - gripWidth, area.right, area.bottom});
    NamePanel(grip, QString::fromLatin1(WidgetTexts::ResizeGripName));
    grip->m_nAnchor = ANCHOR_RIGHT | ANCHOR_BOTTOM;
    m_root.AddChild(grip);

    dialog->installEventFilter(this);
    // Tracking makes moves without a pressed button arrive, so the cursor can change over a
    // splitter bar.
    dialog->setMouseTracking(true);
    // Destroying the window unhooks it, which drops every panel built for it.
    connect(dialog, &QObject::destroyed, this, &CWndResizer::Unhook);
    return true;
}

void CWndResizer::Unhook()
{
    if (m_pHookedWnd) {
        m_pHookedWnd->removeEventFilter(this);
        disconnect(m_pHookedWnd, nullptr, this, nullptr);
    }
    m_pHookedWnd = nullptr;
    m_root.m_pHookWnd = nullptr;
    m_pSplitterPanel = nullptr;
    m_bDragging = false;
    // Deletes every panel under the root, grips and splits included.
    for (CPanel* child : m_root.m_children)
        delete child;
    m_root.m_children.clear();
    // The root alone stays, with its name.
    m_namedPanels.clear();
    // Re-registers the root, the only panel left that answers to a name.
    NamePanel(&m_root, m_root.m_strName);
}

void CWndResizer::SetLayoutAreaSource(AreaSource source)
{
    m_areaSource = std::move(source);
}

void CWndResizer::WatchScrollBar(QScrollBar* bar)
{
    // Each change of the bar's value lays the window out again.
    if (bar)
        connect(bar, &QScrollBar::valueChanged, this, &CWndResizer::OnSize);
}

CWndResizer::CRect CWndResizer::LayoutArea() const
{
    if (!m_pHookedWnd)
        return {};
    // The source, when set, replaces the window's own rectangle. Unhooked, the area is empty.
    return FromQRect(m_areaSource ? m_areaSource() : m_pHookedWnd->rect());
}

bool CWndResizer::InvokeOnResized()
{
    // Always answers true.
    OnSize();
    return true;
}

void CWndResizer::OnSize()
{
    if (!m_pHookedWnd)
        return;
    CRect area = LayoutArea();
    // The area is clamped to the root's limits. With the window 150 wide and a root minimum of
    // 200, the controls are laid out for a width of 200.
    area.right = area.left + std::clamp(area.Width(), m_root.m_minSize.width(), m_root.m_maxSize.width());
    area.bottom = area.top + std::clamp(area.Height(), m_root.m_minSize.height(), m_root.m_maxSize.height());
    m_root.m_rect = area;
    m_root.OnResized();
    MoveControls();
    ApplySizeLimits();
}

void CWndResizer::ApplySizeLimits()
{
    // The window's own frame keeps the dragged edge within the root's
    // limits, as far as the window allows them already.
    QWidget* window = m_pHookedWnd;
    // Only top-level windows take size limits.
    if (!window || !window->isWindow())
        return;
    const QSize minimum = window->minimumSize().expandedTo(m_root.m_minSize);
    const QSize maximum = window->maximumSize().boundedTo(m_root.m_maxSize);
    // Each limit is set only when it changes. Setting one can resize the window and enter OnSize
    // again, and on that pass nothing is set anew.
    if (minimum != window->minimumSize())
        window->setMinimumSize(minimum);
    if (maximum != window->maximumSize())
        window->setMaximumSize(maximum);
}

CWndResizer::CRect CWndResizer::ControlRect(QWidget* control) const
{
    // For a control inside an intermediate widget, its position is mapped into the hooked window's
    // coordinates; the panels all work in those.
    QRect r = control->geometry();
    if (control->parentWidget() && control->parentWidget() != m_pHookedWnd)
        r.moveTopLeft(control->parentWidget()->mapTo(m_pHookedWnd, r.topLeft()));
    return FromQRect(r);
}

void CWndResizer::MoveControls()
{
    // Only control panels whose id the lookup still resolves are moved. The other panels only
    // shape the layout.
    ForEachPanel(&m_root, [this](CPanel* panel) {
        auto* ui = dynamic_cast<CUIPanel*>(panel);
        QWidget* control = ui && m_lookup ? m_lookup(ui->m_nCtrlId) : nullptr;
        if (!control)
            return;
        QRect r = ToQRect(ui->m_rect);
        if (control->parentWidget() && control->parentWidget() != m_pHookedWnd)
            r.moveTopLeft(control->parentWidget()->mapFrom(m_pHookedWnd, r.topLeft()));
        control->setGeometry(r);
    });
    // The whole window is repainted so the grips are redrawn at their new places.
    m_pHookedWnd->update();
}

bool CWndResizer::SetAnchor(int ctrlId, unsigned anchor)
{
    // Makes the control's panel on first use. This fails when unhooked or when the lookup finds no
    // control.
    CPanel* panel = FindOrCreateUIPanel(ctrlId);
    return panel && panel->SetAnchor(anchor);
}

void CWndResizer::SetPanelAnchor(const QString& name, unsigned anchor)
{
    if (CPanel* panel = FindPanelByName(name))
        panel->SetAnchor(anchor);
}

CWndResizer::CPanel* CWndResizer::FindPanelByName(const QString& name)
{
    // Looked up, not searched for in the tree: every control of a form is
    // looked up as its panel is made, which made a large form's layout grow
    // with the square of its controls.
    return name.isEmpty() ? nullptr : m_namedPanels.value(name.toCaseFolded());
}

void CWndResizer::NamePanel(CPanel* panel, const QString& name)
{
    panel->m_strName = name;
    // Inserting a name already held points it at the new panel. An empty name clears only the
    // panel's own name.
    if (!name.isEmpty())
        m_namedPanels.insert(name.toCaseFolded(), panel);
}

CWndResizer::CPanel* CWndResizer::FindOrCreateUIPanel(int ctrlId)
{
    QWidget* control = m_pHookedWnd && m_lookup ? m_lookup(ctrlId) : nullptr;
    if (!control)
        return nullptr;
    // A control panel goes by its id in decimal: 1001 becomes "1001". Once split, that name finds
    // the pane wrapping it.
    const QString name = QString::number(ctrlId);
    if (CPanel* panel = FindPanelByName(name))
        return panel;
    // The panel starts at the control's present geometry and hangs from the root.
    auto* panel = new CUIPanel(ControlRect(control), ctrlId);
    NamePanel(panel, name);
    m_root.AddChild(panel);
    return panel;
}

bool CWndResizer::CreateSplitContainer(const QString& name, int firstCtrlId, int secondCtrlId)
{
    if (FindPanelByName(name))
        return false;
    CPanel* first = FindOrCreateUIPanel(firstCtrlId);
    CPanel* second = FindOrCreateUIPanel(secondCtrlId);
    if (!first || !second || first == second)
        return false;
    // Both controls must be free of any split, and each may sit in only one.
    if (dynamic_cast<CSplitPanel*>(first) || dynamic_cast<CSplitPanel*>(second))
        return false;
    if (first->m_rect.Intersects(second->m_rect))
        return false;
    int orientation = 0;
    // The first control must lie wholly left of or above the second, with a gap. Edges that touch,
    // or a second that comes first, are refused.
    if (first->m_rect.right < second->m_rect.left)
        orientation = SPLIT_CONTAINER_H;
    else if (first->m_rect.bottom < second->m_rect.top)
        orientation = SPLIT_CONTAINER_V;
    else
        return false;
    // Both panels are detached before wrapping; if the second cannot be, the first goes back under
    // the root with offsets taken afresh.
    if (!first->m_pParent->RemoveChild(first))
        return false;
    if (!second->m_pParent->RemoveChild(second)) {
        m_root.AddChild(first);
        return false;
    }
    auto* firstPane = new CSplitPanel(first);
    auto* secondPane = new CSplitPanel(second);
    // The panes now go by the names of the panels they took in.
    NamePanel(firstPane, firstPane->m_strName);
    NamePanel(secondPane, secondPane->m_strName);
    // The constructor sets the pane anchors and the ratio from the present rectangles.
    auto* container = new CSplitContainer(firstPane, secondPane, orientation);
    NamePanel(container, name);
    m_root.AddChild(container);
    return true;
}

bool CWndResizer::SetShowSplitterGrip(const QString& name, bool show)
{
    auto* container = dynamic_cast<CSplitContainer*>(FindPanelByName(name));
    if (!container)
        return false;
    container->m_pSplitter->m_pGrippePanel->m_bVisible = show;
    // Only the bar's area is repainted.
    RepaintArea(m_pHookedWnd, container->m_pSplitter->m_rect);
    return true;
}

void CWndResizer::SetShowResizeGrip(bool show)
{
    // The resize grip is found by the fixed name Hook gave it. No change, no repaint.
    auto* grip = dynamic_cast<CGripperPanel*>(FindPanelByName(QString::fromLatin1(WidgetTexts::ResizeGripName)));
    if (!grip || grip->m_bVisible == show)
        return;
    grip->m_bVisible = show;
    m_pHookedWnd->update();
}

// ---- events -------------------------------------------------------------------

bool CWndResizer::eventFilter(QObject* watched, QEvent* e)
{
    if (watched != m_pHookedWnd)
        return false;
    switch (e->type()) {
    case QEvent::Resize:
        // The window still gets the resize after the layout has run.
        OnSize();
        return false;
    case QEvent::Paint:
        Paint(e);
        // The window has already had this paint through Paint, so it is consumed here.
        return true;
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(e);
        // Mouse events are consumed only when the splitter handling takes them.
        return OnMouseMove(mouse->position().toPoint(), mouse->buttons());
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<QMouseEvent*>(e);
        // A double click on a bar starts a drag just as a press does.
        return mouse->button() == Qt::LeftButton && OnButtonDown(mouse->position().toPoint());
    }
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(e);
        return mouse->button() == Qt::LeftButton && OnButtonUp(mouse->position().toPoint());
    }
    case QEvent::Leave:
        // Leaving drops the hover cursor, but not during a drag.
        if (m_pSplitterPanel && !m_bDragging) {
            m_pSplitterPanel = nullptr;
            m_pHookedWnd->unsetCursor();
        }
        return false;
    default:
        return false;
    }
}

// QWidget::event is protected, hence the call through QObject. A direct call does not pass the
// event filters again, so the paint does not come back here.
void CWndResizer::Paint(QEvent* e)
{
    // The window paints itself first; the grips go on top.
    static_cast<QObject*>(m_pHookedWnd.data())->event(e);
    QPainter dc(m_pHookedWnd);
    DrawVisuals(dc, &m_root);
}

void CWndResizer::DrawVisuals(QPainter& dc, CPanel* panel)
{
    // Only visible visual panels are drawn, parents before children, so a child's grip lands on
    // top.
    if (auto* visual = dynamic_cast<CVisualPanel*>(panel); visual && visual->m_bVisible)
        visual->Draw(dc);
    for (CPanel* child : panel->m_children)
        DrawVisuals(dc, child);
}

CWndResizer::CSpitterPanel* CWndResizer::FindSplitterAt(CPanel* panel, const QPoint& pt)
{
    // Depth-first; the first bar containing the point wins.
    if (auto* splitter = dynamic_cast<CSpitterPanel*>(panel); splitter && splitter->m_rect.Contains(pt.x(), pt.y()))
        return splitter;
    for (CPanel* child : panel->m_children)
        if (CSpitterPanel* found = FindSplitterAt(child, pt))
            return found;
    return nullptr;
}

bool CWndResizer::OnMouseMove(const QPoint& pt, Qt::MouseButtons buttons)
{
    // During a drag each move with the left button held moves the bar.
    if (m_bDragging && (buttons & Qt::LeftButton)) {
        MoveSplitter(pt);
        return true;
    }
    // Once the pointer leaves the hovered bar, its cursor goes.
    if (m_pSplitterPanel && !m_pSplitterPanel->m_rect.Contains(pt.x(), pt.y())) {
        m_pSplitterPanel = nullptr;
        m_pHookedWnd->unsetCursor();
    }
    if (!m_pSplitterPanel) {
        m_pSplitterPanel = FindSplitterAt(&m_root, pt);
        if (m_pSplitterPanel)
            m_pHookedWnd->setCursor(m_pSplitterPanel->m_nOrientation == SPLIT_CONTAINER_H ? Qt::SizeHorCursor
                                                                                         : Qt::SizeVerCursor);
    }
    // Hover moves are never consumed, so the window still sees them.
    return false;
}

bool CWndResizer::OnButtonDown(const QPoint& pt)
{
    // A press with no hovered bar still looks for one under the point.
    if (!m_pSplitterPanel)
        m_pSplitterPanel = FindSplitterAt(&m_root, pt);
    if (!m_pSplitterPanel)
        return false;
    // A press on a bar starts the drag. Presses elsewhere go on to the window.
    m_bDragging = true;
    UpdateGrabOffset(pt);
    return true;
}

bool CWndResizer::OnButtonUp(const QPoint& pt)
{
    if (!m_bDragging)
        return false;
    m_bDragging = false;
    // Runs a hover check with no button held, so the cursor fits where the pointer stopped.
    OnMouseMove(pt, Qt::NoButton);
    return true;
}

void CWndResizer::UpdateGrabOffset(const QPoint& pt)
{
    const CRect& bar = m_pSplitterPanel->m_rect;
    // The grab offset keeps the same point of the bar under the pointer, clamped to the bar. A bar
    // at 100..110 grabbed at 104 gives offset 4, and the pointer at 204 then puts the bar at 200.
    if (m_pSplitterPanel->m_nOrientation == SPLIT_CONTAINER_H)
        m_nGrabOffset = std::clamp(pt.x() - bar.left, 0, bar.Width());
    else
        m_nGrabOffset = std::clamp(pt.y() - bar.top, 0, bar.Height());
}

void CWndResizer::MoveSplitter(const QPoint& pt)
{
    auto* container = dynamic_cast<CSplitContainer*>(m_pSplitterPanel->m_pParent);
    if (!container)
        return;
    CRect& first = container->m_pPanel1->m_rect;
    CRect& second = container->m_pPanel2->m_rect;
    if (container->m_nOrientation == SPLIT_CONTAINER_H) {
        // The ratio is worked out before OnResized, which places the bar from the ratio alone.
        const int position = pt.x() - m_nGrabOffset;
        first.right = position;
        second.left = position + container->m_nSplitterSize;
        if (container->m_rect.Width() > 0)
            container->m_nRatio = double(first.Width()) / container->m_rect.Width();
        container->OnResized();
        // The ratio is worked out again after the minimums apply. Container 0..300, bar 10, second
        // minimum 120: asking for first.right 200 ends at 170, and the ratio becomes 170/300.
        if (container->m_rect.Width() > 0)
            container->m_nRatio = double(first.Width()) / container->m_rect.Width();
    } else {
        const int position = pt.y() - m_nGrabOffset;
        first.bottom = position;
        second.top = position + container->m_nSplitterSize;
        if (container->m_rect.Height() > 0)
            container->m_nRatio = double(first.Height()) / container->m_rect.Height();
        container->OnResized();
        if (container->m_rect.Height() > 0)
            container->m_nRatio = double(first.Height()) / container->m_rect.Height();
    }
    // The bar may not have followed the pointer, so the offset is clamped again to where the bar
    // is now.
    UpdateGrabOffset(pt);
    MoveControls();
}
