/*
 * Keeps a grid's rows, columns, cell texts, per-row records and colours, and shows them to Qt
 * views as a flat QAbstractTableModel. Rows live in m_texts and m_items. m_nShownRows counts the
 * rows the views have been told of, and rows stored past it are announced by Flush, either queued
 * on the event loop or forced before a structural change. The row inserted last keeps its texts in
 * m_openTexts until CloseOpenRow packs them into its buffer. Rows read a record shared by their
 * insert colours until OwnItem makes their own, which m_recordRows maps to its row and keeps
 * renumbered through inserts, deletes and reorders.
 */
#include "grid/GridModel.h"

#include <algorithm>

CellInfo* ItemData::FindCell(int column)
{
    // A row with no cell list has no per-cell entries.
    if (!cells)
        return nullptr;
    for (CellInfo& cell : *cells)
        if (cell.nColumn == column)
            return &cell;
    return nullptr;
}

const CellInfo* ItemData::FindCell(int column) const
{
    return const_cast<ItemData*>(this)->FindCell(column);
}

CellInfo& ItemData::MakeCell(int column)
{
    // Returning the existing entry keeps one CellInfo per column. push_back can reallocate, so
    // references from earlier calls may not survive a later new cell.
    if (CellInfo* cell = FindCell(column))
        return *cell;
    if (!cells)
        cells = std::make_unique<std::vector<CellInfo>>();
    cells->push_back(CellInfo{column});
    return cells->back();
}

CGridModel::CGridModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

CGridModel::~CGridModel() = default;

int CGridModel::rowCount(const QModelIndex& parent) const
{
    // Only rows already announced are reported, not RowCount, so views never index rows stored
    // after m_nShownRows.
    return parent.isValid() ? 0 : m_nShownRows;
}

int CGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount();
}

QVariant CGridModel::data(const QModelIndex& index, int role) const
{
    const int row = index.row();
    const int column = index.column();
    if (!index.isValid() || row >= m_nShownRows || !IsColumn(column))
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return Text(row, column);
    case Qt::BackgroundRole:
    case Qt::ForegroundRole: {
        COLORREF back = CLR_UNSET;
        COLORREF text = CLR_UNSET;
        CellColors(row, column, back, text);
        const COLORREF colour = role == Qt::BackgroundRole ? back : text;
        // CLR_UNSET yields no value, so the view falls back to its own palette.
        return colour == CLR_UNSET ? QVariant() : QVariant(ColorFromRef(colour));
    }
    case Qt::TextAlignmentRole: {
        const int format = m_formats[size_t(column)];
        // Format 1 aligns right, 2 centres, and any other value, such as 3, aligns left.
        const Qt::Alignment horizontal = format == 1 ? Qt::AlignRight : format == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
        return QVariant::fromValue(horizontal | Qt::AlignVCenter);
    }
    case Qt::CheckStateRole:
        if (m_bCheckBoxes && column == 0)
            return m_items[size_t(row)].Read().bChecked ? Qt::Checked : Qt::Unchecked;
        return {};
    default:
        return {};
    }
}

bool CGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || !m_bCheckBoxes || index.column() != 0 || index.row() >= m_nShownRows)
        return false;
    // OwnItem gives the row its own record before writing, so rows sharing a record for the same
    // colours are not checked along with it.
    OwnItem(index.row()).bChecked = value.toInt() == Qt::Checked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

QVariant CGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || !IsColumn(section))
        return {};
    if (role == Qt::DisplayRole)
        return m_titles[section];
    if (role == Qt::TextAlignmentRole) {
        const int format = m_formats[size_t(section)];
        const Qt::Alignment horizontal = format == 1 ? Qt::AlignRight : format == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
        return QVariant::fromValue(horizontal | Qt::AlignVCenter);
    }
    return {};
}

Qt::ItemFlags CGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_bCheckBoxes && index.column() == 0)
        result |= Qt::ItemIsUserCheckable;
    return result;
}

int CGridModel::InsertRow(int row, COLORREF back, COLORREF text)
{
    // The previous open row is packed first, since m_openTexts is about to hold the new row's
    // texts.
    CloseOpenRow();
    // In a 10-row grid, -5 becomes 0 and 1000 becomes 10, an append.
    row = std::clamp(row, 0, RowCount());
    const bool announce = row < m_nShownRows;
    if (announce) {
        // Pending appended rows are announced before this insert so its indexes match what the
        // views know. With 5 shown and 8 stored, inserting at 3 first announces 5..7.
        Flush();
        beginInsertRows(QModelIndex(), row, row);
    }
    // One shared record serves each colour pair and is reused by later rows with the same pair.
    auto shared = std::find_if(m_sharedItems.begin(), m_sharedItems.end(), [&](const auto& item) {
        return item->clrBack == back && item->clrText == text;
    });
    if (shared == m_sharedItems.end()) {
        shared = m_sharedItems.insert(m_sharedItems.end(), std::make_unique<ItemData>());
        (*shared)->clrBack = back;
        (*shared)->clrText = text;
    }
    // Only an insert before the end moves existing rows, so only then is the record index told.
    if (row < RowCount())
        m_recordRows.RowInserted(row);
    m_texts.insert(m_texts.begin() + row, CGridRowTexts());
    m_items.insert(m_items.begin() + row, CGridRowRecord(**shared));
    m_nOpenRow = row;
    // CloseOpenRow left these strings empty, so the new row starts with an empty text in every
    // column.
    m_openTexts.resize(size_t(ColumnCount()));
    if (announce) {
        // The count rises before endInsertRows, so rowCount already matches when the views update.
        ++m_nShownRows;
        endInsertRows();
    } else {
        // A row past the shown ones stays unannounced, and one queued Flush covers every row
        // appended before the event loop runs.
        QueueFlush();
    }
    return row;
}

void CGridModel::DeleteRow(int row)
{
    if (!IsRow(row))
        return;
    CloseOpenRow();
    // Rows past m_nShownRows were never announced, so the views are not told they leave.
    const bool announced = row < m_nShownRows;
    if (announced)
        beginRemoveRows(QModelIndex(), row, row);
    // Only a row's own record was ever entered in the index.
    if (const ItemData* item = m_items[size_t(row)].Made())
        m_recordRows.Remove(item);
    if (row + 1 < RowCount())
        m_recordRows.RowRemoved(row);
    m_texts.erase(m_texts.begin() + row);
    m_items.erase(m_items.begin() + row);
    if (announced) {
        --m_nShownRows;
        endRemoveRows();
    }
}

void CGridModel::DeleteRows(const QList<int>& rows)
{
    // gone skips duplicates and non-rows, so count counts distinct rows.
    std::vector<bool> gone(m_items.size(), false);
    int first = RowCount();
    int last = -1;
    int count = 0;
    for (const int row : rows) {
        if (!IsRow(row) || gone[size_t(row)])
            continue;
        gone[size_t(row)] = true;
        first = std::min(first, row);
        last = std::max(last, row);
        ++count;
    }
    if (count == 0)
        return;
    // Flush announces every stored row first, which makes setting m_nShownRows to RowCount below
    // match what the views were told.
    Flush();
    // One run of rows is announced as such, so that the views keep their
    // place; rows spread over the grid would cost the views one update per
    // run, so they take the grid anew.
    const bool oneRun = last - first + 1 == count;
    if (oneRun)
        beginRemoveRows(QModelIndex(), first, last);
    else
        beginResetModel();
    // Old row to new row, -1 when deleted: deleting row 1 of 4 gives {0,-1,1,2}.
    std::vector<int> newRowOf(m_items.size(), -1);
    size_t kept = 0;
    for (size_t row = 0; row < m_items.size(); ++row) {
        if (gone[row]) {
            if (const ItemData* item = m_items[row].Made())
                m_recordRows.Remove(item);
            continue;
        }
        newRowOf[row] = int(kept);
        if (kept != row) {
            m_items[kept] = std::move(m_items[row]);
            m_texts[kept] = std::move(m_texts[row]);
        }
        ++kept;
    }
    m_recordRows.Renumber(newRowOf);
    m_items.erase(m_items.begin() + ptrdiff_t(kept), m_items.end());
    m_texts.erase(m_texts.begin() + ptrdiff_t(kept), m_texts.end());
    m_nShownRows = RowCount();
    if (oneRun)
        endRemoveRows();
    else
        endResetModel();
}

void CGridModel::DeleteAllRows()
{
    // The reset brackets every change. A queued Flush that runs later finds no rows to announce.
    beginResetModel();
    CloseOpenRow();
    m_texts.clear();
    m_items.clear();
    m_recordRows.Clear();
    m_nShownRows = 0;
    endResetModel();
}

int CGridModel::InsertColumn(int column, const QString& title, int format)
{
    // Flush also closes the open row, so its texts are packed before every row's buffer gets the
    // new column.
    Flush();
    column = std::clamp(column, 0, ColumnCount());
    const size_t oldColumns = size_t(ColumnCount());
    beginInsertColumns(QModelIndex(), column, column);
    for (CGridRowTexts& texts : m_texts)
        texts.InsertColumn(size_t(column), oldColumns);
    // ColumnCount reads m_titles, so oldColumns was taken before this line.
    m_titles.insert(column, title);
    m_formats.insert(m_formats.begin() + column, format);
    endInsertColumns();
    return column;
}

bool CGridModel::DeleteColumn(int column)
{
    if (!IsColumn(column))
        return false;
    Flush();
    const size_t oldColumns = size_t(ColumnCount());
    beginRemoveColumns(QModelIndex(), column, column);
    for (CGridRowTexts& texts : m_texts)
        texts.RemoveColumn(size_t(column), oldColumns);
    m_titles.removeAt(column);
    m_formats.erase(m_formats.begin() + column);
    endRemoveColumns();
    return true;
}

QString CGridModel::Title(int column) const
{
    return IsColumn(column) ? m_titles[column] : QString();
}

void CGridModel::SetTitle(int column, const QString& title)
{
    if (!IsColumn(column))
        return;
    m_titles[column] = title;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

QString CGridModel::Text(int row, int column) const
{
    if (!IsRow(row) || !IsColumn(column))
        return {};
    if (row == m_nOpenRow)
        return m_openTexts[size_t(column)];
    return m_texts[size_t(row)].Text(size_t(column), size_t(ColumnCount()));
}

QStringView CGridModel::TextView(int row, int column) const
{
    if (!IsRow(row) || !IsColumn(column))
        return {};
    if (row == m_nOpenRow)
        return m_openTexts[size_t(column)];
    return m_texts[size_t(row)].View(size_t(column), size_t(ColumnCount()));
}

void CGridModel::SetText(int row, int column, QString text)
{
    if (!IsRow(row) || !IsColumn(column))
        return;
    if (row == m_nOpenRow)
        m_openTexts[size_t(column)] = std::move(text);
    else
        m_texts[size_t(row)].SetText(size_t(column), size_t(ColumnCount()), text);
    if (row < m_nShownRows) {
        // The cell is known to be shown: its index needs no second check.
        // One list of roles serves every cell: a list made for each call
        // would cost an allocation as large as the rest of the change.
        const QModelIndex cell = createIndex(row, column);
        static const QList<int> displayRole{Qt::DisplayRole};
        emit dataChanged(cell, cell, displayRole);
    }
}

ItemData* CGridModel::Item(int row) const
{
    // Calling Item makes the row's own record; a const grid allows it because m_items and
    // m_recordRows are mutable.
    return IsRow(row) ? &OwnItem(row) : nullptr;
}

ItemData& CGridModel::OwnItem(int row) const
{
    CGridRowRecord& record = m_items[size_t(row)];
    // The first request makes the record and enters it in the index under this row.
    if (!record.Made())
        m_recordRows.Add(&record.Own(), row);
    return record.Own();
}

const ItemData* CGridModel::ReadItem(int row) const
{
    return IsRow(row) ? &m_items[size_t(row)].Read() : nullptr;
}

ItemData* CGridModel::MadeItem(int row) const
{
    return IsRow(row) ? m_items[size_t(row)].Made() : nullptr;
}

int CGridModel::FindItem(const ItemData* item) const
{
    return item ? m_recordRows.Find(item) : -1;
}

ColumnInfo* CGridModel::Column(int column) const
{
    for (const auto& info : m_columnInfos)
        if (info->nColumn == column)
            return info.get();
    return nullptr;
}

ColumnInfo& CGridModel::MakeColumn(int column)
{
    if (ColumnInfo* info = Column(column))
        return *info;
    m_columnInfos.push_back(std::make_unique<ColumnInfo>());
    // Entries are looked up by this stored number, which inserting or deleting columns does not
    // change.
    m_columnInfos.back()->nColumn = column;
    return *m_columnInfos.back();
}

void CGridModel::SetDefaultColors(COLORREF back, COLORREF text)
{
    m_clrDefaultBack = back;
    m_clrDefaultText = text;
}

void CGridModel::SetCheckBoxes(bool on)
{
    if (on == m_bCheckBoxes)
        return;
    Flush();
    // A reset is used because column 0's flags and check state change on every row.
    beginResetModel();
    m_bCheckBoxes = on;
    endResetModel();
}

void CGridModel::SetRowOrder(const std::vector<int>& order)
{
    Flush();
    const size_t rows = m_items.size();
    if (order.size() != rows)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Moved in place along the cycles of the permutation: no copy of the
    // table is made.
    std::vector<int> newRowOf(rows);
    for (size_t row = 0; row < rows; ++row)
        newRowOf[size_t(order[row])] = int(row);
    std::vector<bool> placed(rows, false);
    for (size_t start = 0; start < rows; ++start) {
        if (placed[start])
            continue;
        // Walk the cycle: the row at start goes to newRowOf[start], whose
        // row goes on, until the cycle closes.
        size_t at = start;
        // Position start always holds the next row to send on. With rows [r0,r1,r2] and newRowOf
        // {1,2,0}: swapping 0 and 1 gives [r1,r0,r2], swapping 0 and 2 gives [r2,r0,r1], and
        // newRowOf[2] is start, so the cycle ends.
        while (!placed[size_t(newRowOf[at])] && size_t(newRowOf[at]) != start) {
            const size_t to = size_t(newRowOf[at]);
            std::swap(m_items[start], m_items[to]);
            std::swap(m_texts[start], m_texts[to]);
            placed[to] = true;
            at = to;
        }
        placed[start] = true;
    }
    m_recordRows.Renumber(newRowOf);
    // Persistent indexes, such as selections, move with their rows.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& old : before)
        after.append(index(newRowOf[size_t(old.row())], old.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void CGridModel::RowChanged(int row)
{
    // With no columns there is no cell range to repaint, and unannounced rows need none.
    if (row < 0 || row >= m_nShownRows || ColumnCount() == 0)
        return;
    emit dataChanged(index(row, 0), index(row, ColumnCount() - 1));
}

void CGridModel::Flush()
{
    // The flag is cleared first, so a direct call leaves the pending queued call nothing to do and
    // later appends can queue again.
    m_bFlushQueued = false;
    CloseOpenRow();
    if (m_nShownRows >= RowCount())
        return;
    beginInsertRows(QModelIndex(), m_nShownRows, RowCount() - 1);
    m_nShownRows = RowCount();
    endInsertRows();
}

void CGridModel::CloseOpenRow()
{
    if (m_nOpenRow < 0)
        return;
    m_texts[size_t(m_nOpenRow)].SetTexts(m_openTexts);
    std::fill(m_openTexts.begin(), m_openTexts.end(), QString());
    m_nOpenRow = -1;
}

void CGridModel::QueueFlush()
{
    if (m_bFlushQueued)
        return;
    m_bFlushQueued = true;
    // The call runs when the event loop next handles events; the flag keeps at most one pending.
    QMetaObject::invokeMethod(this, &CGridModel::Flush, Qt::QueuedConnection);
}

void CGridModel::CellColors(int row, int column, COLORREF& back, COLORREF& text) const
{
    back = m_clrDefaultBack;
    text = m_clrDefaultText;
    const ItemData& item = m_items[size_t(row)].Read();
    COLORREF levelBack = CLR_UNSET;
    COLORREF levelText = CLR_UNSET;
    // A level counts if it sets either colour, and its unset one then falls to the default rather
    // than the next level. If a cell sets only red back and the row sets blue text, the text is
    // the default.
    if (const CellInfo* cell = item.FindCell(column); cell && (cell->clrBack != CLR_UNSET || cell->clrText != CLR_UNSET)) {
        levelBack = cell->clrBack;
        levelText = cell->clrText;
    } else if (item.clrBack != CLR_UNSET || item.clrText != CLR_UNSET) {
        levelBack = item.clrBack;
        levelText = item.clrText;
    } else if (const ColumnInfo* info = Column(column)) {
        levelBack = info->clrBack;
        levelText = info->clrText;
    }
    if (levelBack != CLR_UNSET)
        back = levelBack;
    if (levelText != CLR_UNSET)
        text = levelText;
}
