/*
 * Presents a CGridModel through a QTableView with a list-control style interface: columns with
 * titles, widths, colours, sort settings and editors; rows with records and per-cell data;
 * selection and tick boxes; and in-place editing. BeginEdit opens an edit from a click, a double
 * click or a key, and shows the column's editor widget over the cell. EndEdit closes it, reached
 * from a posted end event, navigation keys, a new edit and row removal. The edited and current
 * rows are held as record addresses and looked up again with FindItem after every callback,
 * because callbacks may sort, insert or delete rows. Editors parented elsewhere are moved into the
 * viewport for an edit and handed back when another grid needs them or the grid is destroyed.
 */
#include "grid/ListCtrlEx.h"

#include "grid/EditorText.h"
#include "grid/GridModel.h"

#include "widgets/HeaderCtrlQv.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>

namespace
{
// Every row has this height; the vertical header's Fixed mode keeps rows from being resized.
constexpr int kRowHeight = 20;
// Zebra back colours that InsertRow picks by row parity unless m_bZebraOff is set.
constexpr COLORREF kZebraEven = 0xFFFFFF;
constexpr COLORREF kZebraOdd = 0xF0E6DC; // RGB 220, 230, 240
} // namespace

CListCtrlEx::CListCtrlEx(QWidget* parent)
    : QTableView(parent), m_pModel(new CGridModel(this))
{
    // Default colours come from the palette's base and text roles, set before the model is
    // attached to the view.
    m_pModel->SetDefaultColors(RefFromColor(palette().color(QPalette::Base)), RefFromColor(palette().color(QPalette::Text)));
    // The header is replaced before SetUpHeader, which configures and connects whichever header
    // the view then has.
    setHorizontalHeader(new CHeaderCtrlQv(this));
    setModel(m_pModel);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The view's own editors never open; edits run only through BeginEdit.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab and Backtab are taken by NavigateKey in event(), which moves the edit rather than the
    // current index.
    setTabKeyNavigation(false);
    setWordWrap(false);
    setShowGrid(true);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    verticalHeader()->setMinimumSectionSize(1);
    SetUpHeader();
}

CListCtrlEx::~CListCtrlEx()
{
    // The form owns its editor windows: an open edit ends without running
    // the callbacks of a form that may be going too, and every editor goes
    // back to its own parent.
    m_hook.Detach();
    HideEditor();
    // An entry whose editor or home is null is skipped.
    for (const auto& [editor, home] : m_borrowedEditors)
        if (editor && home)
            editor->setParent(home);
}

void CListCtrlEx::SetSaveIds(int menuUid, int tableId)
{
    m_nMenuUid = menuUid;
    m_nTableId = tableId;
}

void CListCtrlEx::SetUpHeader()
{
    QHeaderView* header = horizontalHeader();
    header->setSectionsClickable(true);
    header->setSectionsMovable(false);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(1);
    // Press and release on the header are watched so that widths dragged by the user are saved
    // once the button is let go (see eventFilter).
    header->viewport()->installEventFilter(this);
    connect(header, &QHeaderView::sectionClicked, this, &CListCtrlEx::OnColumnClick);
    connect(header, &QHeaderView::sectionResized, this, &CListCtrlEx::OnHeaderResized);
    // The header moves its arrow on every click; the grid's sort decides where it is.
    connect(header, &QHeaderView::sortIndicatorChanged, this, &CListCtrlEx::UpdateSortArrow);
}

// Columns ------------------------------------------------------------------

int CListCtrlEx::InsertColumn(int column, const QString& title, int format, int width)
{
    // Width and lock mode go to the index the model returns, which is where the column actually
    // went.
    column = m_pModel->InsertColumn(column, title, format);
    SetColumnWidth(column, width);
    // Every column's resize mode is set again, as the insert shifts the numbers of the columns
    // after it, and with them which columns the locked list names.
    ApplyLockedColumns();
    return column;
}

bool CListCtrlEx::DeleteColumn(int column)
{
    // An edit open in this column ends as a cancel before the column goes.
    if (m_nEditSubItem == column)
        EndEdit(false);
    return m_pModel->DeleteColumn(column);
}

int CListCtrlEx::GetColumnCount() const
{
    return m_pModel->ColumnCount();
}

QString CListCtrlEx::GetColumnTitle(int column) const
{
    return m_pModel->Title(column);
}

void CListCtrlEx::SetColumnTitle(int column, const QString& title)
{
    m_pModel->SetTitle(column, title);
}

int CListCtrlEx::GetColumnWidth(int column) const
{
    return m_pModel->IsColumn(column) ? horizontalHeader()->sectionSize(column) : 0;
}

void CListCtrlEx::SetColumnWidth(int column, int width)
{
    if (!m_pModel->IsColumn(column))
        return;
    // A counter, not a flag, raised for the duration of a resize done in code, so the
    // sectionResized it sends can be told from a user's drag even when such resizes nest.
    ++m_nCodeResize;
    // A width of zero or less hides the column; a later positive width shows it again at that
    // width.
    if (width <= 0) {
        horizontalHeader()->hideSection(column);
    } else {
        horizontalHeader()->showSection(column);
        horizontalHeader()->resizeSection(column, width);
    }
    --m_nCodeResize;
}

void CListCtrlEx::SetColumnColors(int column, COLORREF back, COLORREF text)
{
    if (!m_pModel->IsColumn(column))
        return;
    ColumnInfo& info = m_pModel->MakeColumn(column);
    info.clrBack = back;
    info.clrText = text;
    // Colours are read when cells are painted, so a repaint is all that is needed.
    viewport()->update();
}

// Stored for BeginEdit, which copies this info and hands the begin callback a pointer to the
// widget, so the callback may supply or clear the widget for that one edit without changing what
// is stored here.
void CListCtrlEx::SetColumnEditor(int column, BeginEditCallback begin, EndEditCallback end, QWidget* editor)
{
    EditorInfo& info = m_pModel->MakeColumn(column).editor;
    info.pfnBeginEdit = std::move(begin);
    info.pfnEndEdit = std::move(end);
    info.pWnd = editor;
}

void CListCtrlEx::SetColumnReadOnly(int column, int readOnly)
{
    if (m_pModel->IsColumn(column))
        m_pModel->MakeColumn(column).editor.bReadOnly = readOnly;
}

void CListCtrlEx::SetColumnSort(int column, int flags, int kind)
{
    // Flags with none of the three lowest bits set leave the column's sort settings as they were.
    if (!m_pModel->IsColumn(column) || !(flags & 7))
        return;
    ColumnInfo& info = m_pModel->MakeColumn(column);
    info.nSortFlags = flags;
    info.nCompareKind = kind;
}

ColumnInfo* CListCtrlEx::GetColumnInfo(int column) const
{
    return m_pModel->Column(column);
}

void CListCtrlEx::SetLockedColumns(const QString& text)
{
    m_strLockedCols = text;
    ApplyLockedColumns();
}

bool CListCtrlEx::IsColumnLocked(int column) const
{
    // The locked list holds 1-based column numbers, each between commas: with ",1,3," columns 0
    // and 2 are locked, while a number lacking a comma on either side matches nothing.
    return m_strLockedCols.contains(QStringLiteral(",%1,").arg(column + 1));
}

void CListCtrlEx::ApplyLockedColumns()
{
    QHeaderView* header = horizontalHeader();
    // Locked columns get Fixed and all others Interactive, so a column taken off the list is freed
    // here too.
    for (int column = 0; column < GetColumnCount(); ++column)
        header->setSectionResizeMode(column, IsColumnLocked(column) ? QHeaderView::Fixed : QHeaderView::Interactive);
}

// Rows ---------------------------------------------------------------------

int CListCtrlEx::GetItemCount() const
{
    return m_pModel->RowCount();
}

int CListCtrlEx::InsertRow(int row, const QString& text)
{
    // The zebra colour follows the parity of the row asked for: row 3 gets kZebraOdd, row 4
    // kZebraEven. The text then goes to column 0 of the row the model returns.
    row = m_bZebraOff ? m_pModel->InsertRow(row) : m_pModel->InsertRow(row, row % 2 ? kZebraOdd : kZebraEven, 0);
    m_pModel->SetText(row, 0, text);
    return row;
}

bool CListCtrlEx::SetItemText(int row, int column, QString text)
{
    if (!m_pModel->IsRow(row) || !m_pModel->IsColumn(column))
        return false;
    m_pModel->SetText(row, column, std::move(text));
    return true;
}

QString CListCtrlEx::GetItemText(int row, int column) const
{
    return m_pModel->Text(row, column);
}

// Setters take the row's writable record from Item; getters below use ReadItem, which gives read
// access only.
void CListCtrlEx::SetRowData(int row, void* data, const QString& key, int state)
{
    if (ItemData* item = m_pModel->Item(row)) {
        item->pData = data;
        item->strKey = key;
        item->nState = state;
    }
}

void CListCtrlEx::SetRowDataPtr(int row, void* data)
{
    if (ItemData* item = m_pModel->Item(row))
        item->pData = data;
}

void* CListCtrlEx::GetRowDataPtr(int row) const
{
    const ItemData* item = m_pModel->ReadItem(row);
    return item ? item->pData : nullptr;
}

ItemData* CListCtrlEx::GetRowKey(int row) const
{
    return m_pModel->Item(row);
}

void CListCtrlEx::SetRowColors(int row, COLORREF back, COLORREF text)
{
    if (ItemData* item = m_pModel->Item(row)) {
        item->clrBack = back;
        item->clrText = text;
        m_pModel->RowChanged(row);
    }
}

void CListCtrlEx::SetRowReadOnly(int row, int readOnly)
{
    if (ItemData* item = m_pModel->Item(row))
        item->bReadOnly = readOnly;
}

void CListCtrlEx::SetCellColors(int row, int column, COLORREF back, COLORREF text)
{
    if (!m_pModel->IsColumn(column))
        return;
    ItemData* item = m_pModel->Item(row);
    if (!item)
        return;
    // MakeCell gives the column's cell info in the record, where FindCell (as in GetCellData)
    // gives null when there is none.
    CellInfo& cell = item->MakeCell(column);
    cell.clrBack = back;
    cell.clrText = text;
    m_pModel->RowChanged(row);
}

bool CListCtrlEx::SetCellData(int row, int column, void* data)
{
    if (!m_pModel->IsColumn(column))
        return false;
    ItemData* item = m_pModel->Item(row);
    if (!item)
        return false;
    item->MakeCell(column).pData = data;
    return true;
}

void* CListCtrlEx::GetCellData(int row, int column) const
{
    const ItemData* item = m_pModel->ReadItem(row);
    const CellInfo* cell = item ? item->FindCell(column) : nullptr;
    return cell ? cell->pData : nullptr;
}

// The grid refers to the edited, ending and current rows by record address only, so each must be
// cleared before its record goes: a later record at the same address would otherwise be taken for
// it. EndEdit reads m_pEndingItem after the end callback, so a row that callback deletes reads as
// gone.
void CListCtrlEx::ForgetRecord(const ItemData* item)
{
    // An edit open on the row ends without a row to write to; its editor
    // must not stay over the row that takes the place.
    if (item == m_pEditItem) {
        EndEdit(false);
        // Cleared here as well, since EndEdit returns at once, leaving it set, when no edit is
        // hooked.
        m_pEditItem = nullptr;
    }
    if (item == m_pEndingItem)
        m_pEndingItem = nullptr;
    if (item == m_pCurItem)
        m_pCurItem = nullptr;
}

void CListCtrlEx::DeleteRow(int row)
{
    // MadeItem gives null when the row has no record of its own, and then there is nothing to
    // forget.
    if (const ItemData* item = m_pModel->MadeItem(row))
        ForgetRecord(item);
    m_pModel->DeleteRow(row);
}

void CListCtrlEx::DeleteRows(const QList<int>& rows)
{
    // The first visible row is kept in view. The rows deleted above it are counted: with row 10 at
    // the top and rows 2, 5 and 12 deleted, two are above it, so old row 10 is new row 8 and is
    // scrolled to the top.
    const int top = rowAt(0);
    int goneAboveTop = 0;
    for (const int row : rows) {
        if (!m_pModel->IsRow(row))
            continue;
        if (const ItemData* item = m_pModel->MadeItem(row))
            ForgetRecord(item);
        goneAboveTop += row < top ? 1 : 0;
    }
    m_pModel->DeleteRows(rows);
    const int newTop = top - goneAboveTop;
    // Nothing is scrolled when the kept row is now row 0, or when the view showed no row (rowAt
    // gives -1, so newTop is negative). doItemsLayout lets scrollTo see the rows as they now are.
    if (newTop > 0 && newTop < GetItemCount()) {
        doItemsLayout();
        scrollTo(m_pModel->index(newTop, 0), QAbstractItemView::PositionAtTop);
    }
}

void CListCtrlEx::DeleteAllRows()
{
    // A refill ends the open edit first: its text reaches its own row (and
    // the end-of-edit work) instead of an editor floating over new rows.
    EndEdit(true);
    // Cleared even when no edit was open, since EndEdit then returns without touching them, and
    // every record is about to go.
    m_pEditItem = nullptr;
    m_pEndingItem = nullptr;
    m_pCurItem = nullptr;
    m_pModel->DeleteAllRows();
}

bool CListCtrlEx::Reset()
{
    EndEdit(false);
    DeleteAllRows();
    // Column 0 is deleted until none are left; the result reports whether every column went.
    while (GetColumnCount() > 0)
        m_pModel->DeleteColumn(0);
    // -1 means no column is sorted, and the header's arrow is set to match.
    m_nSortColumn = -1;
    UpdateSortArrow();
    return GetColumnCount() == 0;
}

bool CListCtrlEx::IsRowReadOnly(int row) const
{
    const ItemData* item = m_pModel->ReadItem(row);
    return item && item->bReadOnly;
}

bool CListCtrlEx::IsColumnReadOnly(int column) const
{
    const ColumnInfo* info = m_pModel->Column(column);
    return info && info->editor.bReadOnly;
}

bool CListCtrlEx::IsCellReadOnly(int row, int column) const
{
    return IsRowReadOnly(row) || IsColumnReadOnly(column);
}

// Selection and ticks --------------------------------------------------------

void CListCtrlEx::SelectRow(int row, bool on)
{
    // Flushed so that the view's rows match the model's before rows are selected by index.
    m_pModel->Flush();
    QItemSelectionModel* selection = selectionModel();
    // Row -1 stands for every row.
    if (row == -1) {
        if (on)
            selectAll();
        else
            selection->clearSelection();
        return;
    }
    // With no columns there is no index to select.
    if (!m_pModel->IsRow(row) || GetColumnCount() == 0)
        return;
    selection->select(m_pModel->index(row, 0),
                      (on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) | QItemSelectionModel::Rows);
}

bool CListCtrlEx::IsRowSelected(int row) const
{
    // Without a flush here, the row must be within both the model's own count and the count the
    // view has been given.
    if (!m_pModel->IsRow(row) || row >= m_pModel->rowCount() || GetColumnCount() == 0)
        return false;
    return selectionModel()->isRowSelected(row, QModelIndex());
}

QList<int> CListCtrlEx::GetSelectedRows() const
{
    // Read from the selection's ranges: asking the selection model row by
    // row looks through every range for each row, which grows with the
    // square of a selection spread over the grid.
    const QItemSelectionModel* model = selectionModel();
    const int lastColumn = GetColumnCount() - 1;
    QList<int> rows;
    for (const QItemSelectionRange& range : model->selection()) {
        // A range spanning every column is made of wholly selected rows; any narrower range is
        // checked row by row.
        const bool wholeRows = range.left() == 0 && range.right() == lastColumn;
        for (int row = range.top(); row <= range.bottom(); ++row) {
            if (wholeRows || model->isRowSelected(row))
                rows.append(row);
        }
    }
    // Ranges may overlap and come in any order, so sorting and dropping repeats gives each row
    // once, in ascending order.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void CListCtrlEx::SetCheckBoxes(bool on)
{
    m_pModel->SetCheckBoxes(on);
}

bool CListCtrlEx::GetCheck(int row) const
{
    const ItemData* item = m_pModel->ReadItem(row);
    return item && item->bChecked;
}

void CListCtrlEx::SetCheck(int row, bool checked)
{
    if (ItemData* item = m_pModel->Item(row)) {
        item->bChecked = checked;
        m_pModel->RowChanged(row);
    }
}

bool CListCtrlEx::SubItemHitTest(const QPoint& point, int& row, int& column) const
{
    // The const_cast lets this const hit test flush the model, so rowAt and columnAt see every
    // row.
    const_cast<CGridModel*>(m_pModel)->Flush();
    row = rowAt(point.y());
    column = columnAt(point.x());
    return row >= 0 && column >= 0;
}

// Mouse and keys -------------------------------------------------------------

void CListCtrlEx::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    // The press point and cell are kept so the release can tell a click from a drag.
    m_pressPoint = event->position().toPoint();
    m_pressIndex = indexAt(m_pressPoint);
    QTableView::mousePressEvent(event);
}

void CListCtrlEx::mouseReleaseEvent(QMouseEvent* event)
{
    QTableView::mouseReleaseEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    // A click is a left-button release over the cell it was pressed on, moved less than the drag
    // distance. Ctrl and Shift clicks are left to the selection.
    const bool click = event->button() == Qt::LeftButton && index.isValid() && index == m_pressIndex &&
                       (event->position().toPoint() - m_pressPoint).manhattanLength() < QApplication::startDragDistance();
    m_pressIndex = QPersistentModelIndex();
    if (click && !(event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)))
        BeginEdit(index.row(), index.column());
}

void CListCtrlEx::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid())
        BeginEdit(index.row(), index.column());
}

bool CListCtrlEx::event(QEvent* event)
{
    // A posted end event closes the edit; a nonzero Commit keeps the text.
    if (event->type() == CEndCellEditEvent::kType) {
        EndEdit(static_cast<CEndCellEditEvent*>(event)->Commit() != 0);
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Navigation keys are taken before the table view sees them, so Up, Down, Tab and Enter
        // move the edit instead of the current index.
        if (NavigateKey(key->key(), key->modifiers(), false))
            return true;
    }
    return QTableView::event(event);
}

bool CListCtrlEx::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == horizontalHeader()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress)
            m_bHeaderPressed = true;
        if (event->type() == QEvent::MouseButtonRelease) {
            m_bHeaderPressed = false;
            // Taken out before saving, so the list is empty again whatever the saving does.
            const QList<int> columns = std::exchange(m_resizedByUser, {});
            for (int column : columns)
                SaveColumnWidth(column);
        }
        return QTableView::eventFilter(watched, event);
    }
    // Events of the editor or any of its children count only in the editor's own window. A popup
    // such as a drop-down list is a window of its own and is left out.
    if (m_editorWnd && watched->isWidgetType() &&
        (watched == m_editorWnd || m_editorWnd->isAncestorOf(static_cast<QWidget*>(watched))) &&
        static_cast<QWidget*>(watched)->window() == m_editorWnd->window()) {
        // Keys in the editor's own drop-down list choose in the list.
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (NavigateKey(key->key(), key->modifiers(), true))
                return true;
        }
        // Any real input in the editor marks the edit as worked on, which EndEdit checks before it
        // treats an unchanged text as no edit.
        if (IsEditorInput(event))
            m_bEditorWorked = true;
    }
    return QTableView::eventFilter(watched, event);
}

bool CListCtrlEx::NavigateKey(int key, Qt::KeyboardModifiers modifiers, bool fromEditor)
{
    switch (key) {
    case Qt::Key_Down: {
        const int row = GetCurrentRow();
        // Down edits the same column in the next row. At the last row, with no current row, or
        // when that cell opens no edit, the key goes on as usual.
        return row >= 0 && row + 1 < GetItemCount() && BeginEdit(row + 1, m_nCurSubItem);
    }
    case Qt::Key_Up: {
        const int row = GetCurrentRow();
        return row > 0 && BeginEdit(row - 1, m_nCurSubItem);
    }
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Ctrl with any of these keys goes to the view untouched; below, Backtab or Shift moves
        // backwards.
        if (modifiers & Qt::ControlModifier)
            return false;
        // Reposted to the grid, where event() takes it again with fromEditor false and moves the
        // edit.
        if (fromEditor) {
            // The move runs when the key comes back to the grid, after the
            // editor has seen its current key through.
            QCoreApplication::postEvent(this, new QKeyEvent(QEvent::KeyPress, key, modifiers));
            return true;
        }
        const bool forward = key != Qt::Key_Backtab && !(modifiers & Qt::ShiftModifier);
        if (MoveToNextCell(forward))
            return true;
        // No cell left: the key moves on as usual; the edit is done.
        EndEdit(true);
        return false;
    }
    default:
        return false;
    }
}

bool CListCtrlEx::MoveToNextCell(bool forward)
{
    // An empty grid has no cell to move to: only a forward move asks OnAppendRow for a row.
    if (GetItemCount() == 0)
        return forward && OnAppendRow();
    // A commit may sort or remove rows; the move starts from where the
    // edited row went, and callbacks on the way may change the rows again.
    EndEdit(true);
    int row = GetCurrentRow();
    int column = m_nCurSubItem;
    // Each turn reads the counts again, as a BeginEdit that fails may still run callbacks that
    // change the rows. Read-only cells and cells without an editor are stepped over until one
    // opens or the rows run out.
    for (;;) {
        const int rows = GetItemCount();
        const int columns = GetColumnCount();
        if (rows == 0 || columns == 0)
            return false;
        // A position off the grid, such as a current row that has gone, starts again from the
        // first cell when moving forward or the last cell when moving backward.
        if (row < 0 || row >= rows || column < 0 || column >= columns) {
            row = forward ? 0 : rows - 1;
            column = forward ? 0 : columns - 1;
        } else if (forward) {
            // Forward wraps to the next row: from the last column of row 3 it goes to column 0 of
            // row 4.
            if (++column >= columns) {
                column = 0;
                ++row;
            }
        } else if (--column < 0) {
            column = columns - 1;
            --row;
        }
        // Stepping past the last or first row ends the move without an edit.
        if (row < 0 || row >= rows)
            return false;
        if (BeginEdit(row, column))
            return true;
    }
}

bool CListCtrlEx::OnAppendRow()
{
    // No row is appended here, so Tab in an empty grid opens nothing.
    return false;
}

// Editing ------------------------------------------------------------------

int CListCtrlEx::GetCurrentRow() const
{
    // The current row is looked up by its record, so it follows sorts and deletes; the result is
    // -1 when no row holds it.
    return m_pModel->FindItem(m_pCurItem);
}

bool CListCtrlEx::EnsureCellVisible(int row, int column, QRect* rect)
{
    if (!m_pModel->IsRow(row) || !m_pModel->IsColumn(column))
        return false;
    m_pModel->Flush();
    const QModelIndex index = m_pModel->index(row, column);
    scrollTo(index, QAbstractItemView::EnsureVisible);
    if (rect) {
        QRect cell = visualRect(index);
        // The cell's rect is cut 4 pixels inside the viewport's right edge, so an editor over a
        // wide or partly shown column stays within the view.
        const int right = viewport()->width() - 4;
        if (cell.right() > right)
            cell.setRight(right);
        *rect = cell;
    }
    return true;
}

bool CListCtrlEx::BeginEdit(int row, int column)
{
    // Taken before the commit, so the cell can be found again by its record afterwards.
    ItemData* item = m_pModel->Item(row);
    EndEdit(true);
    // The commit may have sorted the rows or removed this one.
    if (item)
        row = m_pModel->FindItem(item);
    if (!item || row < 0 || !m_pModel->IsColumn(column) || IsCellReadOnly(row, column))
        return false;
    const ColumnInfo* info = m_pModel->Column(column);
    // A column without an editor set, or marked read-only in its editor info, opens no edit.
    if (!info || !info->editor.IsSet() || info->editor.bReadOnly)
        return false;
    // An editor shared with another grid leaves that grid's edit before it
    // shows this cell, so that neither grid takes the other's text.
    if (CListCtrlEx* holder = GridHoldingEditor(info->editor.pWnd); holder && holder != this) {
        holder->GiveBackEditor(info->editor.pWnd);
        // Giving the editor back ends the other grid's edit, whose callbacks may change this
        // grid's rows too.
        row = m_pModel->FindItem(item);
        if (row < 0)
            return false;
    }
    QRect rect;
    EnsureCellVisible(row, column, &rect);

    m_pCurItem = item;
    m_nCurSubItem = column;
    // A copy: the begin callback may change the widget for this edit only, and the copy becomes
    // m_editor below.
    EditorInfo editor = info->editor;
    const QString text = m_pModel->Text(row, column);
    if (editor.pfnBeginEdit)
        editor.pfnBeginEdit(&editor.pWnd, row, column, text, item->pData, this, 1);
    // A callback-only editor has done its work.
    if (!editor.pWnd)
        return false;

    selectionModel()->clearSelection();
    // Without a begin callback, the cell's text goes straight into the editor; with one, filling
    // it is left to the callback.
    if (!editor.pfnBeginEdit)
        SetEditorText(editor.pWnd, text);
    // What the editor shows when it cannot show the cell's text (a list
    // without that entry, a date box over a text that is no date) is no edit.
    // A date box over an empty cell cannot show nothing: the date it shows is
    // what the cell gets, as the user sees it there.
    m_strShownText = GetEditorText(editor.pWnd);
    const bool datesEmptyCell = text.isEmpty() && qobject_cast<const QDateTimeEdit*>(editor.pWnd);
    m_bShowsOtherText = m_strShownText != text && !datesEmptyCell;
    m_bEditorWorked = false;
    WatchEditorChoices(editor.pWnd);
    m_editor = editor;
    m_editorWnd = editor.pWnd;
    m_pEditItem = item;
    m_nEditSubItem = column;
    // An editor that lives elsewhere is moved into the viewport for the edit. Its home is kept so
    // the destructor or GiveBackEditor can return it.
    if (editor.pWnd->parentWidget() != viewport()) {
        m_borrowedEditors.emplace_back(editor.pWnd, editor.pWnd->parentWidget());
        editor.pWnd->setParent(viewport());
    }
    // Every child gets the filter too, so keys typed into an inner widget reach eventFilter.
    editor.pWnd->installEventFilter(this);
    for (QWidget* child : editor.pWnd->findChildren<QWidget*>())
        child->installEventFilter(this);
    editor.pWnd->setGeometry(rect);
    editor.pWnd->show();
    editor.pWnd->raise();
    editor.pWnd->setFocus(Qt::OtherFocusReason);
    // Attached last: EndEdit goes on only when Detach reports an attached hook, so a begin that
    // returned early leaves nothing to end.
    m_hook.Attach(editor.pWnd, this);
    return true;
}

void CListCtrlEx::EndEdit(bool commit)
{
    // Withdrawn first: an end that hiding the editor or a callback causes
    // finds nothing to end.
    if (!m_hook.Detach())
        return;
    // The edit is over before the callback runs, which may open the next one.
    EditorInfo editor = std::exchange(m_editor, EditorInfo());
    // A guarded pointer, so a widget destroyed by now, or by the callback, reads as null.
    QPointer<QWidget> window = m_editorWnd;
    HideEditor();
    m_pEndingItem = std::exchange(m_pEditItem, nullptr);
    const int column = std::exchange(m_nEditSubItem, -1);
    // With no widget left, nothing can be read and no callback runs.
    if (!window) {
        m_pEndingItem = nullptr;
        return;
    }
    int row = m_pModel->FindItem(m_pEndingItem);
    QString text;
    void* data = nullptr;
    // Typing the very text the editor showed is an edit all the same (the
    // date a date box kept from the row before, typed again over a text that
    // is no date).
    if (m_bShowsOtherText && !m_bEditorWorked && GetEditorText(window) == m_strShownText)
        commit = false;
    // The row is -1 when its record has gone. Nothing is committed then, though the end callback
    // still runs and is given row -1.
    if (row >= 0) {
        text = m_pModel->Text(row, column);
        data = m_pEndingItem->pData;
    } else {
        commit = false;
    }
    int result;
    if (editor.pfnEndEdit) {
        result = editor.pfnEndEdit(&editor.pWnd, row, column, text, data, this, commit ? 1 : 0);
    } else {
        // Without an end callback, the editor's own text is what a commit writes.
        text = GetEditorText(window);
        result = commit ? 1 : 0;
    }
    // The callback may have removed the row (DeleteRow forgets it then).
    ItemData* item = std::exchange(m_pEndingItem, nullptr);
    row = m_pModel->FindItem(item);
    // A zero result, or a row now gone, writes nothing.
    if (result == 0 || row < 0)
        return;
    m_pModel->SetText(row, column, text);
    // Only unchanged or marked rows become changed; any other state is kept.
    if (item->nState == kRowUnchanged || item->nState == kRowMarked)
        item->nState = kRowChanged;
    m_pModel->RowChanged(row);
    // kResortAfterEdit sorts the rows again by the edited column.
    if (result == kResortAfterEdit)
        SortByColumn(column, false);
}

CListCtrlEx* CListCtrlEx::GridHoldingEditor(const QWidget* editor)
{
    // An editor is held by a grid when its parent is that grid's own viewport. A null editor, or
    // one parented anywhere else, has no holder.
    QWidget* viewport = editor ? editor->parentWidget() : nullptr;
    auto* grid = viewport ? qobject_cast<CListCtrlEx*>(viewport->parentWidget()) : nullptr;
    return grid && grid->viewport() == viewport ? grid : nullptr;
}

void CListCtrlEx::GiveBackEditor(QWidget* editor)
{
    if (m_editorWnd == editor)
        EndEdit(true);
    // The first entry for this editor is returned to its home, when it still has one, and dropped.
    for (auto it = m_borrowedEditors.begin(); it != m_borrowedEditors.end(); ++it) {
        if (it->first == editor) {
            if (it->second)
                editor->setParent(it->second);
            m_borrowedEditors.erase(it);
            return;
        }
    }
}

void CListCtrlEx::WatchEditorChoices(QWidget* editor)
{
    // Choices made in a combo box's list or a calendar popup happen in other windows, which
    // eventFilter leaves out. These connections mark the edit as worked instead, and HideEditor
    // disconnects them.
    const auto worked = [this] { m_bEditorWorked = true; };
    if (auto* combo = qobject_cast<QComboBox*>(editor))
        m_editorChoices.push_back(connect(combo, &QComboBox::activated, this, worked));
    auto* dateTime = qobject_cast<QDateTimeEdit*>(editor);
    if (dateTime && dateTime->calendarPopup() && dateTime->calendarWidget())
        m_editorChoices.push_back(connect(dateTime->calendarWidget(), &QCalendarWidget::clicked, this, worked));
}

bool CListCtrlEx::IsEditorInput(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        // Escape and modifier keys on their own are no input; every other key is.
        switch (static_cast<const QKeyEvent*>(event)->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_Meta:
            return false;
        default:
            return true;
        }
    // The wheel counts, as it can change what a combo box or date box shows.
    case QEvent::Wheel:
        return true;
    case QEvent::InputMethod:
        // Input method events count only when they commit text, not while text is being composed.
        return !static_cast<const QInputMethodEvent*>(event)->commitString().isEmpty();
    default:
        return false;
    }
}

// Hides the open editor and gives the focus it had to the grid.
void CListCtrlEx::HideEditor()
{
    for (const QMetaObject::Connection& choice : std::exchange(m_editorChoices, {}))
        disconnect(choice);
    QWidget* editor = std::exchange(m_editorWnd, nullptr);
    if (!editor)
        return;
    editor->removeEventFilter(this);
    for (QWidget* child : editor->findChildren<QWidget*>())
        child->removeEventFilter(this);
    const QWidget* focus = QApplication::focusWidget();
    // The grid takes the focus only when the editor or one of its children had it, so hiding the
    // editor does not pass the keys to another widget.
    const bool hadFocus = focus && (focus == editor || editor->isAncestorOf(focus));
    editor->hide();
    if (hadFocus)
        setFocus(Qt::OtherFocusReason);
}
