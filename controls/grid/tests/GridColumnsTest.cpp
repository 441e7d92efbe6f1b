/*
 * Checks a grid's header: a click sorts the rows and moves the sort arrow, sort settings need a
 * real column and a direction, a dragged width is written to cfg.ini and read back by a new grid,
 * locked columns neither resize nor sort, and a grid with menu id 0 saves no widths. SetUp points
 * the module folder at the temporary folder and sets the user uid before it builds the grid,
 * because building the grid already reads saved widths. TearDown destroys the grid first and then
 * undoes both settings.
 */
#include "grid/ListCtrlEx.h"

#include "TempFolder.h"
#include "state/AppState.h"
#include "files/IniFile.h"
#include "files/ModuleFolder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QStyleOption>
#include <QTest>

#include <memory>

namespace
{
// A grid of menu 5, table 3, for user 17, with three columns; cfg.ini in a
// folder of its own.
class GridColumns : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // MakeGrid reads saved widths from cfg.ini in the module folder, so the override has to be
        // in place before it runs.
        SetModuleFolderOverride(folder.path());
        theApp().m_strUserUid = u"17"_qs;
        grid = MakeGrid();
    }

    void TearDown() override
    {
        // The grid goes first, while the folder override and user uid are still those it was built
        // with; the order is the reverse of SetUp.
        grid.reset();
        SetModuleFolderOverride(QString());
        theApp().m_strUserUid.clear();
    }

    std::unique_ptr<CListCtrlEx> MakeGrid()
    {
        auto made = std::make_unique<CListCtrlEx>();
        made->SetSaveIds(5, 3);
        for (int column = 0; column < 3; ++column) {
            // A saved width above 0 is used; 0 or less means none was saved, and the column gets
            // 80. After the drag test, a rebuilt grid reads back the dragged width for column 1
            // only.
            const int saved = made->ReadColumnWidth(column);
            made->InsertColumn(column, QStringLiteral("列%1").arg(column + 1), 0, saved > 0 ? saved : 80);
        }
        // The sort test expects 5, 30, 999, 1,200.50 ascending, so the amounts are compared as
        // numbers, and the thousands separator does not turn 1,200.50 into text.
        const char16_t* amounts[] = {u"30", u"1,200.50", u"999", u"5"};
        for (int row = 0; row < 4; ++row) {
            made->InsertRow(row, QString::number(row));
            made->SetItemText(row, 1, QString::fromUtf16(amounts[row]));
            // Days are not zero-padded, so row 3 holds 2024-01-7; one click on column 2 is
            // expected to put that date first.
            made->SetItemText(row, 2, QStringLiteral("2024-01-%1").arg(10 - row));
        }
        made->resize(400, 200);
        made->show();
        // Lets the show and layout finish, so header sections have real positions before any click
        // or drag.
        QCoreApplication::processEvents();
        return made;
    }

    void ClickHeader(int column)
    {
        QHeaderView* header = grid->horizontalHeader();
        // The middle of the section in viewport coordinates, so a scrolled header still gets the
        // click on the right column.
        const QPoint point(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, point);
        QCoreApplication::processEvents();
    }

    // Drags the right border of a column by dx pixels.
    void DragBorder(int column, int dx)
    {
        QHeaderView* header = grid->horizontalHeader();
        QWidget* viewport = header->viewport();
        // One pixel inside the section's right edge, which is where the header starts a resize.
        const QPoint start(header->sectionViewportPosition(column) + header->sectionSize(column) - 1, header->height() / 2);
        QTest::mousePress(viewport, Qt::LeftButton, {}, start);
        // Four moves with integer steps: for dx 40 the x offsets are 10, 20, 30 and 40. Each event
        // has the left button in its buttons, so the header sees a drag.
        for (int step = 1; step <= 4; ++step) {
            const QPointF point(start.x() + dx * step / 4, start.y());
            QMouseEvent move(QEvent::MouseMove, point, viewport->mapToGlobal(point), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
        }
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, start + QPoint(dx, 0));
        QCoreApplication::processEvents();
    }

    // The arrow the header draws, as its paint code chooses it from the order.
    QStyleOptionHeader::SortIndicator Arrow() const
    {
        // With this mapping, the first click, which leaves the amounts ascending, is expected to
        // show SortUp.
        return grid->horizontalHeader()->sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortDown
                                                                                    : QStyleOptionHeader::SortUp;
    }

    QStringList Column(int column) const
    {
        QStringList texts;
        for (int row = 0; row < grid->GetItemCount(); ++row)
            texts.append(grid->GetItemText(row, column));
        return texts;
    }

    QString SavedWidth(int columnNumber) const
    {
        // Takes a 1-based column number: the drag test finds column index 1 under T5_3_2_17, and
        // nothing under the key for number 1.
        return ReadIniString(u"cfg.ini"_qs, u"TABLECOLS"_qs, CListCtrlEx::ColumnWidthKey(5, 3, columnNumber, u"17"_qs));
    }

    TempFolder folder;
    std::unique_ptr<CListCtrlEx> grid;
};

TEST_F(GridColumns, HeaderClicksSortAndMoveTheArrow)
{
    // Only columns 1 and 2 get sort settings. A click on column 0 is therefore expected to change
    // neither the rows nor the arrow.
    grid->SetColumnSort(1, kSortToggles, 2);
    grid->SetColumnSort(2, kSortToggles, 7);
    QHeaderView* header = grid->horizontalHeader();

    ClickHeader(1);
    EXPECT_EQ(Column(1), (QStringList{u"5"_qs, u"30"_qs, u"999"_qs, u"1,200.50"_qs}));
    EXPECT_EQ(header->sortIndicatorSection(), 1);
    EXPECT_EQ(Arrow(), QStyleOptionHeader::SortUp);
    // A second click on the same column reverses the order, because kSortToggles is set.
    ClickHeader(1);
    EXPECT_EQ(Column(1), (QStringList{u"1,200.50"_qs, u"999"_qs, u"30"_qs, u"5"_qs}));
    EXPECT_EQ(Arrow(), QStyleOptionHeader::SortDown);

    // A column without sort settings sorts nothing and leaves the arrow.
    ClickHeader(0);
    EXPECT_EQ(Column(1), (QStringList{u"1,200.50"_qs, u"999"_qs, u"30"_qs, u"5"_qs}));
    EXPECT_EQ(header->sortIndicatorSection(), 1);
    EXPECT_EQ(Arrow(), QStyleOptionHeader::SortDown);

    ClickHeader(2);
    EXPECT_EQ(Column(2).first(), u"2024-01-7"_qs);
    EXPECT_EQ(header->sortIndicatorSection(), 2);
    EXPECT_EQ(grid->GetSortColumn(), 2);
}

TEST_F(GridColumns, SortSettingsNeedAColumnAndADirectionBit)
{
    // Column 7 does not exist and flags 8 carry no direction bit, so neither setting takes effect.
    grid->SetColumnSort(7, kSortToggles, 2);
    grid->SetColumnSort(1, 8, 2);
    EXPECT_EQ(grid->GetColumnInfo(7), nullptr);
    EXPECT_FALSE(grid->SortByColumn(1, true));
    // A fixed direction does not toggle.
    grid->SetColumnSort(1, kSortDescending, 2);
    // Called twice on purpose: with a fixed descending direction the second call leaves the order
    // as it is, and 1,200.50 stays first.
    ASSERT_TRUE(grid->SortByColumn(1, true));
    ASSERT_TRUE(grid->SortByColumn(1, true));
    EXPECT_EQ(Column(1).first(), u"1,200.50"_qs);
}

TEST_F(GridColumns, ADraggedWidthIsSavedUnderTheGridsKeyAndReadBack)
{
    const int before = grid->GetColumnWidth(1);
    DragBorder(1, 40);
    const int after = grid->GetColumnWidth(1);
    EXPECT_EQ(after, before + 40);
    // The stored value is the width after the drag, for example 80 + 40 = 120 under the default
    // width.
    EXPECT_EQ(ReadIniString(u"cfg.ini"_qs, u"TABLECOLS"_qs, u"T5_3_2_17"_qs), QString::number(after));
    EXPECT_TRUE(SavedWidth(1).isEmpty());

    // A fresh grid reads the saved width in MakeGrid. Column 0 was never dragged and stays at the
    // default 80.
    grid = MakeGrid();
    EXPECT_EQ(grid->GetColumnWidth(1), after);
    EXPECT_EQ(grid->GetColumnWidth(0), 80);
}

TEST_F(GridColumns, LockedColumnsNeitherResizeNorSortAndWriteNothing)
{
    grid->SetColumnSort(1, kSortToggles, 2);
    grid->SetColumnSort(2, kSortToggles, 7);
    // ",2," names column number 2, which is index 1, as IsColumnLocked(1) and !IsColumnLocked(0)
    // show.
    grid->SetLockedColumns(u",2,"_qs);
    EXPECT_TRUE(grid->IsColumnLocked(1));
    EXPECT_FALSE(grid->IsColumnLocked(0));
    const QStringList amounts = Column(1);
    ClickHeader(1);
    EXPECT_EQ(Column(1), amounts);
    // -1: a click on a locked column neither sorts nor records a sort column.
    EXPECT_EQ(grid->GetSortColumn(), -1);
    DragBorder(1, 40);
    EXPECT_EQ(grid->GetColumnWidth(1), 80);

    // Locking as the form action does it: hidden at width 0, nothing saved.
    grid->SetLockedColumns(u",2,,3,"_qs);
    grid->SetColumnWidth(2, 0);
    EXPECT_EQ(grid->GetColumnWidth(2), 0);
    EXPECT_TRUE(SavedWidth(3).isEmpty());
    EXPECT_FALSE(QFile::exists(folder.file(u"cfg.ini"_qs)));
}

TEST_F(GridColumns, WidthsOfAGridWithoutMenuUidAreNotSaved)
{
    // With menu id 0 there is no key to save under. The drag still widens the column from 80 to
    // 110, but no cfg.ini is created.
    grid->SetSaveIds(0, 3);
    DragBorder(0, 30);
    EXPECT_EQ(grid->GetColumnWidth(0), 110);
    EXPECT_FALSE(QFile::exists(folder.file(u"cfg.ini"_qs)));
}
} // namespace
