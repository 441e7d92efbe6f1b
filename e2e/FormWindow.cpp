/*
 * Drives one open form on the X desktop by way of its form description. Control rects from the
 * description are moved by the window's top-left to give screen points for clicks, typing, list
 * picks and clipboard reads. Grid cells are placed from the column widths and the fixed header and
 * row heights. Grid contents are judged from screen pixels, either by waiting for the grid image
 * to settle or by counting rows whose cell shows text.
 */
#include "FormWindow.h"

#include "E2eTexts.h"

#include <numeric>

namespace {

// A pixel of text stands out from the cell's own background (light, or the
// selection's dark blue).
bool IsTextPixel(QRgb pixel, QRgb background)
{
    // The test is a gray difference on a 0–255 scale. Black text (0) on white (255) gives 255 and
    // counts; a faint edge at 200 on white gives 55 and does not.
    return qAbs(qGray(pixel) - qGray(background)) > 90;
}

} // namespace

FormWindow::FormWindow(const XDesktop& desktop, const QString& entry, const QString& window,
                       const E2eFormDescription& description)
    : m_desktop(&desktop), m_strEntry(entry), m_strWindow(window), m_description(description)
{
}

QRect FormWindow::Geometry() const
{
    return m_desktop->Geometry(m_strWindow);
}

bool FormWindow::IsShown() const
{
    return m_desktop->VisibleWindows().contains(m_strWindow);
}

QRect FormWindow::ControlScreenRect(int id) const
{
    return m_description.ControlRect(id).translated(Geometry().topLeft());
}

QPoint FormWindow::ControlPoint(int id) const
{
    return ControlScreenRect(id).center();
}

void FormWindow::Click(int id) const
{
    m_desktop->Click(ControlPoint(id));
}

void FormWindow::DoubleClick(int id) const
{
    m_desktop->DoubleClick(ControlPoint(id));
}

void FormWindow::Fill(int id, const QString& text) const
{
    Click(id);
    // The field's old text is cleared first, so an empty text leaves the field empty.
    m_desktop->Key(QStringLiteral("ctrl+a BackSpace"));
    if (!text.isEmpty())
        m_desktop->Type(text);
}

void FormWindow::Choose(int id, const QString& choice) const
{
    // A choice not in the list gives index -1, which PickFromList clamps to 0, the first entry.
    ChooseIndex(id, int(m_description.Choices(id).indexOf(choice)));
}

void FormWindow::ChooseIndex(int id, int index) const
{
    PickFromList(ControlScreenRect(id), index);
}

void FormWindow::PickFromList(const QRect& box, int index) const
{
    // The arrow opens the list whether or not the box takes typing.
    m_desktop->Click(QPoint(box.right() - 8, box.center().y()));
    // Index 2 sends "Home Down Down Return": Home moves to the first entry and each Down steps one
    // entry further.
    m_desktop->Key(QStringLiteral("Home") + QStringLiteral(" Down").repeated(qMax(0, index)) + QStringLiteral(" Return"));
}

QString FormWindow::Read(int id) const
{
    Click(id);
    return m_desktop->Copy(QStringLiteral("ctrl+a ctrl+c"));
}

QRect FormWindow::CellScreenRect(int tableId, int row, int column) const
{
    const QRect table = ControlScreenRect(tableId);
    const QList<int> widths = m_description.ColumnWidths(tableId);
    // Widths 80 and 120, with column 2, give the table's left + 1 + 200. Past the last column, all
    // widths are summed and the cell's width is 0.
    const int left = table.left() + 1 + std::accumulate(widths.begin(), widths.begin() + qMin(column, widths.size()), 0);
    // Row 0 is the first row under the header: row 3's top is the table's top + 21 + 60.
    const int top = table.top() + E2eText::GridHeaderHeight + row * E2eText::GridRowHeight;
    return QRect(left, top, widths.value(column), E2eText::GridRowHeight);
}

QPoint FormWindow::CellPoint(int tableId, int row, int column) const
{
    return CellScreenRect(tableId, row, column).center();
}

QPoint FormWindow::HeaderPoint(int tableId, int column) const
{
    const QRect cell = CellScreenRect(tableId, 0, column);
    // Uses the cell's x and the middle of the header band, 10 px below the table's top.
    return QPoint(cell.center().x(), ControlScreenRect(tableId).top() + E2eText::GridHeaderHeight / 2);
}

void FormWindow::ClickCell(int tableId, int row, int column) const
{
    m_desktop->Click(CellPoint(tableId, row, column));
}

void FormWindow::EditCell(int tableId, int row, int column, const QString& text) const
{
    ClickCell(tableId, row, column);
    // Selecting the cell's text first lets the typing replace it.
    m_desktop->Key(QStringLiteral("ctrl+a"));
    m_desktop->Type(text);
}

void FormWindow::ChooseInCell(int tableId, int row, int column, int index) const
{
    ClickCell(tableId, row, column);
    // The cell's rect puts the list arrow at the cell's right edge, not the grid's.
    PickFromList(CellScreenRect(tableId, row, column), index);
}

QImage FormWindow::GridImage(int tableId) const
{
    return m_desktop->Grab().copy(ControlScreenRect(tableId));
}

QImage FormWindow::ImageAfter(int id, const QImage& before, int timeoutMs) const
{
    QImage image;
    XDesktop::WaitUntil(
        [&] {
            const QImage now = GridImage(id);
            // The image has settled when two grabs 200 ms apart agree and differ from before. The
            // last grab is returned even on timeout.
            const bool settled = now == image && now != before;
            image = now;
            return settled;
        },
        timeoutMs, 200);
    return image;
}

int FormWindow::WaitForFilledRows(int tableId, int column, int rows, int timeoutMs) const
{
    int shown = -1;
    // Returns the last count seen, which on timeout differs from rows.
    XDesktop::WaitUntil([&] { return (shown = FilledRows(tableId, column)) == rows; }, timeoutMs);
    return shown;
}

int FormWindow::VisibleRows(int tableId) const
{
    const QRect table = m_description.ControlRect(tableId);
    // A grid 125 high holds (125 - 21 - 1) / 20 = 5 whole rows.
    return (table.height() - E2eText::GridHeaderHeight - 1) / E2eText::GridRowHeight;
}

int FormWindow::FilledRows(int tableId, int column) const
{
    const QImage screen = m_desktop->Grab();
    int rows = 0;
    for (int row = 0; row < VisibleRows(tableId); ++row) {
        // The inset keeps grid lines out of the scan. The background is sampled at the inset's
        // top-left corner.
        const QRect cell = CellScreenRect(tableId, row, column).adjusted(2, 3, -2, -3);
        const QRgb background = screen.pixel(cell.topLeft());
        bool text = false;
        for (int y = cell.top(); y <= cell.bottom() && !text; ++y)
            for (int x = cell.left(); x <= cell.right() && !text; ++x)
                text = IsTextPixel(screen.pixel(x, y), background);
        // Counting stops at the first empty cell, so filled rows below a gap are not counted.
        if (!text)
            break;
        ++rows;
    }
    return rows;
}
