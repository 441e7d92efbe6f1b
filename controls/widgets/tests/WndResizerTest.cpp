/*
 * Exercises CWndResizer on a shown 400 by 300 widget whose child controls the fixture registers by
 * integer id. Each test adds controls, hooks the resizer with a lookup from ids to widgets, then
 * sets anchors, split containers or size limits and calls InvokeOnResized before resizing,
 * dragging or scrolling. Expected rectangles are worked out from the starting geometry and the
 * size change, so each test's numbers carry its layout arithmetic. Mouse input goes to the dialog
 * through the synchronous sendEvent, so geometry can be checked right after each call.
 */
#include "widgets/WndResizer.h"

#include <QApplication>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace {

// A dialog whose controls are known by ids, as a form knows its own.
class ResizerTest : public ::testing::Test
{
protected:
    // Every expectation below starts from this 400 by 300 size.
    void SetUp() override
    {
        dialog.resize(400, 300);
        dialog.show();
    }

    QWidget* Add(int id, const QRect& geometry)
    {
        // Parented to the dialog, which owns and deletes it; the hash only maps the id to it for
        // the lookup given to Hook.
        auto* control = new QWidget(&dialog);
        control->setGeometry(geometry);
        controls.insert(id, control);
        return control;
    }

    void Hook()
    {
        // QHash::value gives nullptr for an id never added, which is what the resizer sees for
        // unknown ids such as 99.
        ASSERT_TRUE(resizer.Hook(&dialog, [this](int id) { return controls.value(id); }));
    }

    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButtons held)
    {
        // A move event has no triggering button while press and release name the left one; held is
        // the set still down after the event, hence NoButton on release.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(at), dialog.mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &e);
    }

    void Drag(QPoint from, QPoint to)
    {
        // Hover with no button first, then press, move with the left button held, and release at
        // the target.
        Mouse(QEvent::MouseMove, from, Qt::NoButton);
        Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        Mouse(QEvent::MouseMove, to, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }

    QWidget dialog;
    QHash<int, QWidget*> controls;
    CWndResizer resizer;
};

} // namespace

TEST_F(ResizerTest, AnchoredControlsFollowTheDialog)
{
    struct Case
    {
        const char* name;
        unsigned anchor;
        QRect before;
        // Worked numbers: all edges grows 100x50 by 100 and 60 to 200x110; right and bottom moves
        // 280,230 by the same to 380,290; centred keeps its size and moves by half the growth,
        // 150+50 and 125+30.
        QRect after; // dialog 400 x 300 -> 500 x 360
    } cases[] = {
        {"left and top (default)", 0x3, QRect(10, 10, 100, 50), QRect(10, 10, 100, 50)},
        {"all edges", 0xF, QRect(10, 10, 100, 50), QRect(10, 10, 200, 110)},
        {"right and bottom", 0xC, QRect(280, 230, 100, 50), QRect(380, 290, 100, 50)},
        {"right only, top added", 0x4, QRect(280, 230, 100, 50), QRect(380, 230, 100, 50)},
        {"centred both ways", 0x30, QRect(150, 125, 100, 50), QRect(200, 155, 100, 50)},
        {"left and right", 0x5, QRect(10, 10, 100, 50), QRect(10, 10, 200, 50)},
    };
    // Ids run from 1001, one per case in order; each loop restarts at 1000 so ++id pairs every
    // case with its own control again.
    int id = 1000;
    for (const Case& c : cases)
        Add(++id, c.before);
    Hook();
    id = 1000;
    for (const Case& c : cases)
        ASSERT_TRUE(resizer.SetAnchor(++id, c.anchor)) << c.name;
    // Lays out once at 400 by 300 before the size changes.
    resizer.InvokeOnResized();
    dialog.resize(500, 360);
    id = 1000;
    for (const Case& c : cases)
        EXPECT_EQ(controls.value(++id)->geometry(), c.after) << c.name;
    // Back to the first size: every control where it began.
    dialog.resize(400, 300);
    id = 1000;
    for (const Case& c : cases)
        EXPECT_EQ(controls.value(++id)->geometry(), c.before) << c.name;
}

TEST_F(ResizerTest, SizeLimitsOfAnchoredPanels)
{
    Add(1, QRect(10, 10, 100, 50));
    Add(2, QRect(150, 125, 100, 50));
    Add(3, QRect(10, 200, 380, 20));
    Hook();
    resizer.SetAnchor(1, 0xF);
    resizer.SetAnchor(2, 0x30);
    resizer.SetAnchor(3, 0x5 | CWndResizer::ANCHOR_PRIORITY_RIGHT);
    // A centred panel keeps at least its minimum and at most its maximum.
    ASSERT_TRUE(resizer.FindPanelByName(QStringLiteral("2"))->SetMaxSize(QSize(60, 40)));
    // Panel 3 spans 10..390, 380 wide; capped at 300 it keeps its right edge at 390 and so starts
    // at 90.
    ASSERT_TRUE(resizer.FindPanelByName(QStringLiteral("3"))->SetMaxSize(QSize(300, 20)));
    // 200000 is wider than the 100000 maximum a panel has by default, as ToString shows below, so
    // the minimum is refused.
    EXPECT_FALSE(resizer.FindPanelByName(QStringLiteral("1"))->SetMinSize(QSize(200000, 10)));
    resizer.InvokeOnResized();
    // Panel 2 is centred in its own 100x50 area at its 60x40 maximum: 150+(100-60)/2 = 170 and
    // 125+(50-40)/2 = 130.
    EXPECT_EQ(controls.value(2)->geometry(), QRect(170, 130, 60, 40));
    // With priority to the right, the left edge gives way to the maximum.
    EXPECT_EQ(controls.value(3)->geometry(), QRect(90, 200, 300, 20));
    dialog.resize(60, 40);
    // At 60 by 40 the all-edges panel would get 60-10-290 = -240 wide, keeping its 290-pixel
    // distance to the right edge; the 10 by 10 default minimum holds instead.
    EXPECT_EQ(controls.value(1)->geometry().size(), QSize(10, 10));
}

TEST_F(ResizerTest, SplitterDragMovesBothPanesAndResizingKeepsTheRatio)
{
    Add(1, QRect(10, 10, 180, 280));
    // The panes 10..190 and 196..390 leave a 6-pixel gap, which is the width of the split's bar in
    // the checks below.
    Add(2, QRect(196, 10, 194, 280));
    Hook();
    ASSERT_TRUE(resizer.CreateSplitContainer(QStringLiteral("split"), 1, 2));
    resizer.SetPanelAnchor(QStringLiteral("split"), 0xF);
    ASSERT_TRUE(resizer.SetShowSplitterGrip(QStringLiteral("split"), true));
    resizer.InvokeOnResized();
    EXPECT_EQ(controls.value(1)->geometry(), QRect(10, 10, 180, 280));
    EXPECT_EQ(controls.value(2)->geometry(), QRect(196, 10, 194, 280));

    // Grab the bar 2 pixels into it and move the pointer 60 to the left.
    Drag(QPoint(192, 100), QPoint(132, 120));
    // The bar moved 60 left with the pointer: pane 1 is 10..130, 120 wide, and pane 2 starts 6
    // later at 136 and keeps its right edge, 254 wide.
    EXPECT_EQ(controls.value(1)->geometry(), QRect(10, 10, 120, 280));
    EXPECT_EQ(controls.value(2)->geometry(), QRect(136, 10, 254, 280));

    // The first pane had 120 of the container's 380; now it has 240 of 760.
    dialog.resize(780, 300);
    EXPECT_EQ(controls.value(1)->geometry(), QRect(10, 10, 240, 280));
    // Pane 2 takes the rest after the 6-pixel bar, 256 through 769 inclusive, the container now
    // ending at 770.
    EXPECT_EQ(controls.value(2)->geometry().left(), 10 + 240 + 6);
    EXPECT_EQ(controls.value(2)->geometry().right(), 769);
}

TEST_F(ResizerTest, CentredPanelInsideASplitPaneKeepsItsMaximumWidth)
{
    Add(1, QRect(10, 10, 100, 280));
    Add(2, QRect(120, 10, 270, 280));
    Add(3, QRect(200, 100, 100, 30));
    Hook();
    ASSERT_TRUE(resizer.CreateSplitContainer(QStringLiteral("split"), 1, 2));
    resizer.SetPanelAnchor(QStringLiteral("split"), 0xF);
    CWndResizer::CPanel* panel = resizer.FindOrCreateUIPanel(3);
    ASSERT_TRUE(panel->SetAnchor(0x30));
    ASSERT_TRUE(panel->SetMaxSize(QSize(60, 20)));
    // As a child of pane 2, panel 3 is laid out inside that pane rather than the dialog.
    ASSERT_TRUE(resizer.FindPanelByName(QStringLiteral("2"))->AddChild(panel));
    // Worked numbers: 120+(270-60)/2 = 225 and 10+(280-20)/2 = 140.
    resizer.InvokeOnResized();
    // Centred at its maximum in the pane 120..390, 10..290.
    EXPECT_EQ(controls.value(3)->geometry(), QRect(225, 140, 60, 20));
    dialog.resize(600, 300);
    const QRect pane = controls.value(2)->geometry();
    EXPECT_EQ(controls.value(3)->geometry(),
              QRect(pane.left() + (pane.width() - 60) / 2, pane.top() + (pane.height() - 20) / 2, 60, 20));
}

TEST_F(ResizerTest, PanesKeepTheirMinimumWhenTheDialogShrinks)
{
    Add(1, QRect(10, 10, 180, 100));
    // Stacked rows 10..110 and 120..290 leave a 10-pixel gap, so this split divides heights and
    // its bar is 10 high.
    Add(2, QRect(10, 120, 180, 170));
    Hook();
    ASSERT_TRUE(resizer.CreateSplitContainer(QStringLiteral("rows"), 1, 2));
    resizer.SetPanelAnchor(QStringLiteral("rows"), 0xF);
    resizer.InvokeOnResized();
    // Drag the bar far down: the second pane keeps its 10 pixels.
    Drag(QPoint(100, 115), QPoint(100, 1000));
    // 10 is the default minimum height, so pane 2 spans 280..289 with the bar straight above it.
    EXPECT_EQ(controls.value(2)->geometry().height(), 10);
    EXPECT_EQ(controls.value(2)->geometry().bottom(), 289);
    EXPECT_EQ(controls.value(1)->geometry().bottom() + 1 + 10, controls.value(2)->geometry().top());
    // Shrink: the first pane gives way, the second keeps its minimum.
    dialog.resize(400, 100);
    EXPECT_EQ(controls.value(2)->geometry().height(), 10);
    EXPECT_GE(controls.value(1)->geometry().height(), 10);
}

TEST_F(ResizerTest, SplitContainersRefuseWhatCannotBeSplit)
{
    Add(1, QRect(10, 10, 100, 100));
    Add(2, QRect(50, 50, 100, 100));  // overlaps 1
    Add(3, QRect(110, 110, 50, 50));  // touches 1 diagonally
    Add(4, QRect(200, 10, 100, 100)); // right of 1
    Add(5, QRect(320, 10, 50, 50));
    Hook();
    // Overlapping or only diagonally touching controls cannot be split, nor a control with itself
    // or an unknown id.
    EXPECT_FALSE(resizer.CreateSplitContainer(QStringLiteral("a"), 1, 2));
    EXPECT_FALSE(resizer.CreateSplitContainer(QStringLiteral("b"), 1, 3));
    EXPECT_FALSE(resizer.CreateSplitContainer(QStringLiteral("c"), 1, 1));
    EXPECT_FALSE(resizer.CreateSplitContainer(QStringLiteral("d"), 1, 99));
    // 1 and 4 sit side by side with the same top and height.
    EXPECT_TRUE(resizer.CreateSplitContainer(QStringLiteral("e"), 1, 4));
    // Already split, or a name that exists.
    EXPECT_FALSE(resizer.CreateSplitContainer(QStringLiteral("f"), 4, 5));
    // "E" clashes with "e": panel names compare without case, as "_ROOT" finding the root named
    // "_root" below also shows.
    EXPECT_FALSE(resizer.CreateSplitContainer(QStringLiteral("E"), 2, 5));
    // Panel "1" is a pane, not a split container, so it has no splitter grip to show.
    EXPECT_FALSE(resizer.SetShowSplitterGrip(QStringLiteral("1"), true));
    // The pane refuses other anchors: the control keeps filling it.
    EXPECT_FALSE(resizer.SetAnchor(1, 0x3));
    EXPECT_FALSE(resizer.SetAnchor(99, 0x3));
    // The grip, the panels of 2, 3 and 5, and the split "e".
    EXPECT_EQ(resizer.Root().m_children.size(), 5u);
}

TEST_F(ResizerTest, ScrolledDialogLaysOutOverTheWholeRangeShiftedByThePosition)
{
    Add(1, QRect(10, 10, 100, 50));
    Add(2, QRect(480, 10, 100, 50));
    QScrollBar bar(Qt::Horizontal);
    bar.setRange(0, 200);
    // The area is 600 wide and starts at minus the bar's value, so controls lay out over the whole
    // scrollable width and shift left as the bar moves.
    resizer.SetLayoutAreaSource([&] { return QRect(-bar.value(), 0, 600, dialog.height()); });
    Hook();
    // From here a change of the bar's value alone lays the controls out again, with no
    // InvokeOnResized.
    resizer.WatchScrollBar(&bar);
    resizer.SetAnchor(1, 0x3);
    resizer.SetAnchor(2, 0xC);
    resizer.InvokeOnResized();
    EXPECT_EQ(controls.value(2)->geometry(), QRect(480, 10, 100, 50));
    bar.setValue(150);
    EXPECT_EQ(controls.value(1)->geometry(), QRect(-140, 10, 100, 50));
    // At 150 both move left by 150; control 2 keeps its 20-pixel gap to the area's right end, now
    // 450.
    EXPECT_EQ(controls.value(2)->geometry(), QRect(330, 10, 100, 50));
}

TEST_F(ResizerTest, SizeGripIsDrawnInTheCornerOnlyWhenAsked)
{
    dialog.setStyleSheet(QString());
    Hook();
    resizer.SetShowResizeGrip(true);
    resizer.InvokeOnResized();
    const QImage with = dialog.grab().toImage();
    resizer.SetShowResizeGrip(false);
    const QImage without = dialog.grab().toImage();
    const CWndResizer::CRect grip = resizer.FindPanelByName(QStringLiteral("_RESIZEGRIP"))->m_rect;
    // right and bottom equal the dialog's width and height, one past its last pixel, so the grip
    // ends exactly at the corner.
    EXPECT_EQ(grip.right, 400);
    EXPECT_EQ(grip.bottom, 300);
    QRect changed;
    // Gathers the bounding rectangle of every pixel that differs between the two grabs; it must be
    // non-empty and lie within the grip.
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
    EXPECT_FALSE(changed.isEmpty());
    EXPECT_TRUE(QRect(grip.left, grip.top, grip.Width(), grip.Height()).contains(changed));
}

TEST_F(ResizerTest, PanelAnchorDefaultsAndDescription)
{
    Add(7, QRect(10, 20, 30, 40));
    Hook();
    ASSERT_TRUE(resizer.SetAnchor(7, CWndResizer::ANCHOR_RIGHT));
    CWndResizer::CPanel* panel = resizer.FindPanelByName(QStringLiteral("7"));
    ASSERT_NE(panel, nullptr);
    // Anchoring to the right alone gets top added, giving the 6 that ToString prints.
    EXPECT_EQ(panel->m_nAnchor, CWndResizer::ANCHOR_RIGHT | CWndResizer::ANCHOR_TOP);
    EXPECT_EQ(panel->GetHookedWnd(), &dialog);
    // Area's right and bottom are left plus width and top plus height, 10+30 and 20+40.
    EXPECT_EQ(panel->ToString(),
              QStringLiteral("Name(7), Type(CUIPanel), Anchor(6), Size(w:30, h:40), Area(l:10, t:20, r:40, b:60), "
                             "MinSize(w:10, h:10), MaxSize(w:100000, h:100000), Parent(_root), ChildrenCount(0)"));
    EXPECT_EQ(resizer.FindPanelByName(QString()), nullptr);
}

TEST(WndResizer, OperationsBeforeHookFindNothing)
{
    CWndResizer resizer;
    // Unhooked, the resizer finds no control for anchors or splits, InvokeOnResized still reports
    // true, and no grip panel exists though one was asked for.
    resizer.SetShowResizeGrip(true);
    EXPECT_FALSE(resizer.SetAnchor(1, 0xF));
    EXPECT_FALSE(resizer.CreateSplitContainer(QStringLiteral("x"), 1, 2));
    EXPECT_TRUE(resizer.InvokeOnResized());
    EXPECT_EQ(resizer.FindPanelByName(QStringLiteral("_resizeGrip")), nullptr);
}

TEST(WndResizer, DialogGoingAwayFirstUnhooks)
{
    CWndResizer resizer;
    auto* dialog = new QWidget;
    auto* control = new QWidget(dialog);
    control->setGeometry(1, 1, 10, 10);
    resizer.Hook(dialog, [&](int id) { return id == 1 ? control : nullptr; });
    resizer.SetAnchor(1, 0xF);
    // Deleting the dialog deletes control 1 with it; the resizer is expected to drop its hook and
    // every panel but the root.
    delete dialog;
    EXPECT_EQ(resizer.GetHookedWnd(), nullptr);
    EXPECT_TRUE(resizer.Root().m_children.empty());
    // The panels that went are found no more; the root stays.
    EXPECT_EQ(resizer.FindPanelByName(QStringLiteral("1")), nullptr);
    EXPECT_EQ(resizer.FindPanelByName(QStringLiteral("_ROOT")), &resizer.Root());
}
